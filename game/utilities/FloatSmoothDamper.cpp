#include "game/utilities/FloatSmoothDamper.h"

#include <algorithm>

namespace Scripts::Utilities::Damping {

float FloatSmoothDamper::Get(const float& current, const float& target) { return Get(current, target, DeltaTime); }

float FloatSmoothDamper::Get(const float& current, const float& target, float deltaTime) {
    // A critically damped spring of angular frequency omega = 2 / smoothTime, integrated exactly
    // over the step; 1 / (1 + x + 0.48 x^2 + 0.235 x^3) approximates exp(-x) closely enough for
    // any step a frame or physics step produces.
    const float smoothTime = std::max(0.0001f, SmoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    float change = current - target;
    const float requestedTarget = target;
    // Limiting the distance still to go to MaxSpeed * smoothTime caps the approach speed.
    const float maxChange = MaxSpeed * smoothTime;
    change = std::min(std::max(change, -maxChange), maxChange);
    const float limitedTarget = current - change;

    const float temp = (CurrentVelocity + omega * change) * deltaTime;
    CurrentVelocity = (CurrentVelocity - omega * temp) * decay;
    float output = limitedTarget + (change + temp) * decay;

    // The step went past the target (or sits exactly on it): land on it and stop the spring, so it
    // never oscillates back.
    if ((requestedTarget - current > 0.0f) == (output > requestedTarget)) {
        output = requestedTarget;
        CurrentVelocity = 0.0f;
    }
    return output;
}

}  // namespace Scripts::Utilities::Damping
