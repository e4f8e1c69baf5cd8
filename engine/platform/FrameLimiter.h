#pragma once

namespace engine {

// Paces frames to a target rate on top of vsync. Works on an absolute deadline schedule rather
// than "sleep whatever is left of this frame": a frame that ends a little late shortens the next
// wait, so the average rate stays on target instead of drifting low by the scheduler's wake-up
// latency. A frame that overruns by more than a whole period restarts the schedule from now, so a
// hitch (a scene load, a debugger stop) never causes a burst of unpaced catch-up frames.
//
// Pure arithmetic on the caller's clock (seconds); Application feeds it the real clock.
class FrameLimiter {
public:
    // 0 or less means unlimited (vsync alone paces the frames).
    explicit FrameLimiter(int targetFps = 60) { SetTarget(targetFps); }

    void SetTarget(int targetFps);
    int Target() const { return _targetFps; }
    // Seconds per frame at the target; 0 when unlimited.
    double Period() const { return _period; }

    // How long to wait at `now` before the frame may be presented. Never negative.
    double WaitSeconds(double now) const;
    // Records that a frame was presented at `now` and schedules the next deadline.
    void FramePresented(double now);
    double NextDeadline() const { return _nextDeadline; }

private:
    int _targetFps = 0;
    double _period = 0.0;
    double _nextDeadline = 0.0;
    bool _started = false;
};

}  // namespace engine
