#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Shader.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSystem.h"

namespace loamline_test {

// A hidden window for its GL context (ES 3.0 when asked), with the shaders' version line set;
// null when no display or no such context is available here.
inline std::unique_ptr<engine::Window> OpenHiddenGlWindow(bool gles = false) {
    if (!engine::Window::DisplayAvailable()) return nullptr;
    engine::WindowSettings ws;
    ws.hidden = true;
    ws.width = 64;
    ws.height = 64;
    ws.vsync = false;
    ws.glesContext = gles;
    try {
        auto window = std::make_unique<engine::Window>(ws);
        engine::Shader::SetVersionLine(window->GlslVersionLine());
        return window;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The UI drawn offscreen over `clear`, read back (rows bottom to top); `drawCalls` gets the
// renderer's count.
inline engine::Image DrawUiOffscreen(engine::UiSystem& ui, int width, int height, const engine::Color& clear,
                                     int* drawCalls = nullptr) {
    engine::RenderTarget target("ui", engine::TargetDescriptor{width, height, true, false, false});
    target.Bind();
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    engine::UiRenderer renderer(ui);
    engine::FrameStats stats;
    const int calls = renderer.Draw(width, height, &stats);
    if (drawCalls) *drawCalls = calls;
    engine::Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return image;
}

}  // namespace loamline_test
