// The riding controls' cost per frame: laying out the whole touch layout and building its mesh
// (CPU), and the same plus drawing it (one draw call expected) on a real GL context.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <string>

#include "content/ui/RidingHud.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Shader.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/input/InputSetup.h"

namespace {

struct Hud {
    engine::Runtime runtime;
    engine::UiSystem& ui = engine::UiSystem::Of(runtime);
    explicit Hud(int width, int height, float density) {
        engine::Log::Instance().SetEcho(false);
        engine::InputSystem& input = engine::InputSystem::Install(runtime, engine::InputSystem::Clock::GameTime);
        Scripts::Input::InputSetup::Install(input, std::string(LOAMLINE_SOURCE_DIR) + "/assets");
        ui.SetScreen(width, height, 160.0f * density);
        ui.LoadFonts(std::string(LOAMLINE_SOURCE_DIR) + "/assets");
        Content::Ui::BuildRidingHud(runtime.Scenes().CreateScene("Hud"), 0);
        runtime.Frame(1.0 / 60.0);
    }
};

// Layout and mesh of the full touch layout on a 2400 x 1080 phone at density 3.
void BM_HudLayoutAndMesh(benchmark::State& state) {
    Hud hud(2400, 1080, 3.0f);
    hud.ui.BuildMesh();  // glyphs and icons rasterised once
    size_t quads = 0;
    for (auto _ : state) {
        quads = hud.ui.BuildMesh().QuadCount();
        benchmark::DoNotOptimize(quads);
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_HudLayoutAndMesh)->Unit(benchmark::kMicrosecond);

// The same plus uploading and drawing it: CPU time of the frame's UI work and its draw calls.
void BM_HudDraw(benchmark::State& state) {
    if (!engine::Window::DisplayAvailable()) {
        state.SkipWithError("no display");
        return;
    }
    engine::WindowSettings ws;
    ws.hidden = true;
    ws.width = 64;
    ws.height = 64;
    ws.vsync = false;
    engine::Window window(ws);
    engine::Shader::SetVersionLine(window.GlslVersionLine());
    Hud hud(2400, 1080, 3.0f);
    engine::RenderTarget target("hud", engine::TargetDescriptor{2400, 1080, true, false, false});
    engine::UiRenderer renderer(hud.ui);
    target.Bind();
    renderer.Draw(2400, 1080);
    glFinish();
    engine::FrameStats stats;
    for (auto _ : state) {
        stats = engine::FrameStats{};
        target.Bind();
        renderer.Draw(2400, 1080, &stats);
    }
    // Let the rasteriser finish outside the timing of the last iteration's CPU work.
    glFinish();
    state.counters["drawCalls"] = stats.drawCalls;
}
BENCHMARK(BM_HudDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
