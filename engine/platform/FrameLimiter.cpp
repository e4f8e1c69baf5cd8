#include "engine/platform/FrameLimiter.h"

namespace engine {

void FrameLimiter::SetTarget(int targetFps) {
    _targetFps = targetFps > 0 ? targetFps : 0;
    _period = _targetFps > 0 ? 1.0 / static_cast<double>(_targetFps) : 0.0;
    _started = false;  // a new rate starts a new schedule
}

double FrameLimiter::WaitSeconds(double now) const {
    if (_period <= 0.0 || !_started) return 0.0;
    double wait = _nextDeadline - now;
    return wait > 0.0 ? wait : 0.0;
}

void FrameLimiter::FramePresented(double now) {
    if (_period <= 0.0) return;
    if (!_started || now - _nextDeadline > _period) {
        _nextDeadline = now + _period;
        _started = true;
        return;
    }
    // Late by less than a period: keep the grid, so the lost time is made up next frame.
    _nextDeadline += _period;
    if (_nextDeadline < now) _nextDeadline = now;
}

}  // namespace engine
