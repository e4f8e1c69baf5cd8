#pragma once

#include <string>
#include <string_view>

#include "engine/platform/Application.h"

namespace engine {

// A developer overlay drawn with Dear ImGui over the finished frame: frame figures in a corner,
// and any ImGui windows the app builds between BeginFrame and EndFrame. Desktop GL only (the
// system's ImGui OpenGL backend is not built for ES); on an ES context it stays off.
//
//   overlay.BeginFrame();  ImGui::Text(...);  overlay.EndFrame();  app.Present();
class DebugOverlay {
public:
    explicit DebugOverlay(Application& app);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    bool Enabled() const { return _enabled; }
    bool Visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }
    // True while ImGui wants the mouse or keyboard (a window is hovered or a field focused), so
    // game input should ignore them.
    bool WantsInput() const;

    void BeginFrame();
    // A small fixed panel in the top-left corner with these lines.
    void ShowStats(std::string_view text);
    void EndFrame();

private:
    Application& _app;
    Application::ListenerId _listener = 0;
    bool _enabled = false;
    bool _visible = true;
    bool _inFrame = false;
};

}  // namespace engine
