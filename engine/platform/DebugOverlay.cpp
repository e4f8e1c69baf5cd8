/*
 * Sets up ImGui on the window's GL context, feeds it SDL events through an Application listener,
 * and draws its windows into the default framebuffer. The constructor turns the overlay on only
 * after setup is complete; on an ES context it stays off and the other calls do nothing.
 * BeginFrame opens an ImGui frame, which ShowStats and EndFrame check for before acting.
 */
#include "engine/platform/DebugOverlay.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "engine/core/Log.h"

namespace engine {

DebugOverlay::DebugOverlay(Application& app) : _app(app) {
    Window& w = app.GetWindow();
    if (w.IsGles()) {
        Log::Info("Debug overlay off: no ImGui backend for OpenGL ES here");
        return;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // No imgui.ini next to the game: the overlay's layout is not a setting worth a file.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    // Both backends keep their state in the current ImGui context, so they are initialised after
    // it is created.
    ImGui_ImplSDL2_InitForOpenGL(w.Handle(), w.GlContext());
    ImGui_ImplOpenGL3_Init("#version 330");
    _listener = app.AddEventListener([](const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); });
    _enabled = true;
}

DebugOverlay::~DebugOverlay() {
    if (!_enabled) return;
    // The listener goes first so that no event reaches a backend that has shut down; the backends
    // then go before the context that holds their state.
    _app.RemoveEventListener(_listener);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DebugOverlay::WantsInput() const {
    if (!_enabled || !_visible) return false;
    const ImGuiIO& io = ImGui::GetIO();
    return io.WantCaptureMouse || io.WantCaptureKeyboard;
}

void DebugOverlay::BeginFrame() {
    if (!_enabled || !_visible) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    _inFrame = true;
}

void DebugOverlay::ShowStats(std::string_view text) {
    if (!_inFrame) return;
    ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f));
    ImGui::SetNextWindowBgAlpha(0.45f);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                             ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    // ImGui needs End after Begin even when Begin returns false. TextUnformatted takes an explicit
    // end pointer, so the view needs no terminator and a "%" in the text is printed as it is.
    if (ImGui::Begin("##stats", nullptr, flags))
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::End();
}

void DebugOverlay::EndFrame() {
    // Tests the open frame rather than visibility, so hiding the overlay between BeginFrame and
    // EndFrame still closes the frame.
    if (!_inFrame) return;
    ImGui::Render();
    int w = _app.GetWindow().PixelWidth(), h = _app.GetWindow().PixelHeight();
    // Earlier drawing may have left another target bound; the overlay belongs on the window's own
    // framebuffer, whose viewport is measured in pixels.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    _inFrame = false;
}

}  // namespace engine
