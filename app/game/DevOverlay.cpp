/*
 * Collects one frame's bike telemetry and render figures at a time and shows them as text and
 * scrolling plots in an ImGui window. Record stores the latest sample and pushes one value into
 * each graph; Draw later reads that stored state back. Game::Run calls Record before Draw, and
 * Record runs even while the panel is hidden, so the history is already there when it opens.
 * Without ImGui, Draw does nothing.
 */
#include "app/game/DevOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/DebugOverlay.h"
#include "engine/render/RenderContext.h"

#ifdef LOAMLINE_HAS_IMGUI
#include <imgui.h>
#endif

namespace App {

// _next marks the oldest value, which the new one overwrites, so the length stays fixed.
void ScrollingGraph::Push(float value) {
    _values[_next] = value;
    _next = (_next + 1) % _values.size();
}

const std::vector<float>& ScrollingGraph::Ordered() const {
    _ordered.resize(_values.size());
    // Pushing 1, 2, 3, 4 into three slots leaves 4, 2, 3 with _next at 1; rotating there gives 2,
    // 3, 4. The next call overwrites the returned array.
    std::rotate_copy(_values.begin(), _values.begin() + static_cast<std::ptrdiff_t>(_next), _values.end(),
                     _ordered.begin());
    return _ordered;
}

namespace {

// Names come out in table order and bits without an entry are dropped: status 5 (1 + 4) gives
// "FRONTGROUNDED|FRONTDRIFT", and no match gives `none`.
std::string FlagNames(int bits, const std::vector<std::pair<int, const char*>>& names, const char* none) {
    std::string out;
    for (const auto& [bit, name] : names) {
        if (!(bits & bit)) continue;
        if (!out.empty()) out += '|';
        out += name;
    }
    return out.empty() ? none : out;
}

}  // namespace

std::string DevOverlay::StatusNames(int status) {
    return FlagNames(status, {{1, "FRONTGROUNDED"}, {2, "REARGROUNDED"}, {4, "FRONTDRIFT"}, {8, "REARDRIFT"}}, "AIR");
}

std::string DevOverlay::TrickNames(int tricks) {
    return FlagNames(tricks,
                     {{1, "MANUAL"}, {2, "STOPPIE"}, {4, "TRANSITION"}, {8, "FAKIE"}, {16, "PRELOAD"}, {32, "WHIP"},
                      {64, "BACKFLIP"}, {128, "FRONTFLIP"}, {256, "LEFTSPIN"}, {512, "RIGHTSPIN"}},
                     "NONE");
}

void DevOverlay::Record(const TelemetrySample& s, double frameSeconds, const engine::FrameStats& stats) {
    _last = s;
    _drawCalls = stats.drawCalls;
    _triangles = stats.triangles;
    _passTable = engine::FormatPassTable(stats);
    _graphs[kSpeed].Push(s.speed);
    _graphs[kFrontLoad].Push(s.frontLoad);
    _graphs[kRearLoad].Push(s.rearLoad);
    // Scaled to fit the plot's millimetre range: 0.05 becomes 50.
    _graphs[kFrontCompression].Push(s.frontCompression * 1000.0f);
    _graphs[kRearCompression].Push(s.rearCompression * 1000.0f);
    _graphs[kFrontSlipLong].Push(s.frontSlipLong);
    _graphs[kRearSlipLong].Push(s.rearSlipLong);
    _graphs[kFrontSlipLat].Push(s.frontSlipLat);
    _graphs[kRearSlipLat].Push(s.rearSlipLat);
    _graphs[kLean].Push(s.leanAngle);
    // Game::Run measures this before Present, so waiting for the swap is not in it.
    _graphs[kFrameMs].Push(static_cast<float>(frameSeconds * 1000.0));
    _graphs[kDrawCalls].Push(static_cast<float>(stats.drawCalls));
}

void DevOverlay::Draw(const std::string& cameraName) {
#ifdef LOAMLINE_HAS_IMGUI
    if (!_overlay.Enabled() || !_overlay.Visible()) return;
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 640), ImGuiCond_FirstUseEver);
    ImGui::Begin("Loamline (F3)");
    ImGui::Text("speed %.1f m/s (%.0f km/h)   gear %d", _last.speed, _last.speed * 3.6f, _last.gear + 1);
    ImGui::Text("wheels %s", StatusNames(_last.status).c_str());
    ImGui::Text("tricks %s", TrickNames(_last.tricks).c_str());
    ImGui::Text("camera %s   draws %d   tris %d", cameraName.c_str(), _drawCalls, _triangles);
    ImGui::TextUnformatted(_passTable.c_str());
    struct Plot {
        Graph graph;
        const char* label;
        float lo, hi;
    };
    // Each row names its graph, so the order here is free. The fixed ranges keep the plots from
    // rescaling as values scroll.
    const Plot plots[] = {
        {kSpeed, "speed m/s", 0.0f, 20.0f},          {kFrontLoad, "load F N", 0.0f, 2000.0f},
        {kRearLoad, "load R N", 0.0f, 2000.0f},      {kFrontCompression, "comp F mm", 0.0f, 160.0f},
        {kRearCompression, "comp R mm", 0.0f, 160.0f}, {kFrontSlipLong, "slip long F", -1.0f, 1.0f},
        {kRearSlipLong, "slip long R", -1.0f, 1.0f}, {kFrontSlipLat, "slip lat F", -1.0f, 1.0f},
        {kRearSlipLat, "slip lat R", -1.0f, 1.0f},   {kLean, "lean deg", -30.0f, 30.0f},
        {kFrameMs, "frame ms", 0.0f, 40.0f},         {kDrawCalls, "draw calls", 0.0f, 80.0f},
    };
    for (const Plot& p : plots) {
        const auto& v = _graphs[p.graph].Ordered();
        char latest[32];
        // Adding 0.0 turns a negative zero into plain zero, so it prints without a minus sign.
        std::snprintf(latest, sizeof latest, "%.2f", static_cast<double>(_graphs[p.graph].Latest()) + 0.0);
        ImGui::PlotLines(p.label, v.data(), static_cast<int>(v.size()), 0, latest, p.lo, p.hi, ImVec2(0, 36));
    }
    // ImGui needs End after each Begin, even when the window is collapsed.
    ImGui::End();
#else
    (void)cameraName;
#endif
}

}  // namespace App
