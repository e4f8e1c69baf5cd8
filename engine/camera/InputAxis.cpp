/*
 * Keeps one axis value within its range while input pushes it and recentering pulls it back;
 * Update maintains the idle time that Recenter waits on, so call it first each frame.
 */
#include "engine/camera/InputAxis.h"

#include <cmath>

#include "engine/camera/CameraDamping.h"
#include "engine/core/Math.h"

namespace engine {

float InputAxis::Fit(float value) const {
    float lo = _settings.minValue, hi = _settings.maxValue;
    if (!(hi > lo)) return lo;
    // For -180..180, 190 becomes -180 + Repeat(370, 360) = -170, and 180 itself becomes -180.
    if (_settings.wrap) return lo + Repeat(value - lo, hi - lo);
    return Clamp(value, lo, hi);
}

void InputAxis::SetValue(float value) { _settings.value = Fit(value); }

bool InputAxis::Update(float input, float deltaTime) {
    float dt = deltaTime > 0.0f ? deltaTime : 0.0f;
    if (_settings.invert) input = -input;
    if (std::fabs(input) <= kInputThreshold) {
        _idleTime += dt;
        return false;
    }
    _idleTime = 0.0f;
    float delta = _settings.speedMode == AxisSpeedMode::MaxSpeed ? input * _settings.maxSpeed * dt
                                                                : input * _settings.inputGain;
    SetValue(_settings.value + delta);
    return true;
}

void InputAxis::Recenter(const AxisRecentering& recentering, float center, float deltaTime) {
    if (!recentering.enabled || deltaTime <= 0.0f) return;
    if (_idleTime < recentering.waitTime) return;
    float gap = center - _settings.value;
    if (_settings.wrap) {
        // The short way round: the gap folded into [-range/2, range/2).
        float range = _settings.maxValue - _settings.minValue;
        // From 170 to -170 the gap of -340 becomes Repeat(-160, 360) - 180 = 20, so the value
        // crosses the seam instead of going back through 0.
        if (range > 0.0f) gap = Repeat(gap + 0.5f * range, range) - 0.5f * range;
    }
    SetValue(_settings.value + Damp(gap, recentering.recenteringTime, deltaTime));
}

}  // namespace engine
