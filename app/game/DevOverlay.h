#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/session/Telemetry.h"

namespace engine {
class DebugOverlay;
struct FrameStats;
}  // namespace engine

namespace App {

// A fixed-length history that scrolls: the newest value at the end.
class ScrollingGraph {
public:
    explicit ScrollingGraph(size_t length = 300) : _values(length, 0.0f) {}
    void Push(float value);
    // Oldest first, as a contiguous array for the plot.
    const std::vector<float>& Ordered() const;
    float Latest() const { return _values[(_next + _values.size() - 1) % _values.size()]; }

private:
    std::vector<float> _values;
    mutable std::vector<float> _ordered;
    size_t _next = 0;
};

// The developer panel (F3): speed, gear, wheel status and trick flags, and the wheels' loads,
// compressions and slips, the lean, the frame time and the draw calls as scrolling graphs.
class DevOverlay {
public:
    explicit DevOverlay(engine::DebugOverlay& overlay) : _overlay(overlay) {}

    // Once per frame with the bike's state after the frame and the frame's figures.
    void Record(const TelemetrySample& sample, double frameSeconds, const engine::FrameStats& stats);
    // Builds the panel inside the overlay's frame; nothing when the overlay is hidden or off.
    void Draw(const std::string& cameraName);

    // "FRONTGROUNDED|REARGROUNDED", "NONE"...
    static std::string StatusNames(int status);
    static std::string TrickNames(int tricks);

private:
    enum Graph {
        kSpeed, kFrontLoad, kRearLoad, kFrontCompression, kRearCompression, kFrontSlipLong, kRearSlipLong,
        kFrontSlipLat, kRearSlipLat, kLean, kFrameMs, kDrawCalls, kGraphCount
    };
    engine::DebugOverlay& _overlay;
    std::array<ScrollingGraph, kGraphCount> _graphs;
    TelemetrySample _last;
    int _drawCalls = 0;
    int _triangles = 0;
    std::string _passTable;  // draws and triangles per pass of the last frame
};

}  // namespace App
