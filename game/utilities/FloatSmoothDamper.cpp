#include "game/utilities/FloatSmoothDamper.h"

#include <algorithm>

namespace Scripts::Utilities::Damping {

float FloatSmoothDamper::Get(const float& current, const float& target) { return Get(current, target, DeltaTime); }

float FloatSmoothDamper::Get(const float& current, const float& target, float deltaTime) {
    const auto [smoothTime, omega, decay] = SpringOver(deltaTime);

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
