#include "game/utilities/Vector3SmoothDamper.h"

#include <cmath>

namespace Scripts::Utilities::Damping {

using engine::Vec3;

Vec3 Vector3SmoothDamper::Get(const Vec3& current, const Vec3& target) { return Get(current, target, DeltaTime); }

Vec3 Vector3SmoothDamper::Get(const Vec3& current, const Vec3& target, float deltaTime) {
    // The same spring as FloatSmoothDamper; only the clamp and the overshoot test differ.
    const auto [smoothTime, omega, decay] = SpringOver(deltaTime);

    Vec3 change = current - target;
    const Vec3 requestedTarget = target;
    const float maxChange = MaxSpeed * smoothTime;
    const float sqrLength = engine::Dot(change, change);
    // With an unlimited speed maxChange^2 is infinite and nothing is ever clamped.
    if (sqrLength > maxChange * maxChange) change = change / std::sqrt(sqrLength) * maxChange;
    const Vec3 limitedTarget = current - change;

    const Vec3 temp = (CurrentVelocity + omega * change) * deltaTime;
    CurrentVelocity = (CurrentVelocity - omega * temp) * decay;
    Vec3 output = limitedTarget + (change + temp) * decay;

    // Past the target: the output lies beyond it along the direction from current to target.
    if (engine::Dot(requestedTarget - current, output - requestedTarget) > 0.0f) {
        output = requestedTarget;
        CurrentVelocity = Vec3(0.0f);
    }
    return output;
}

}  // namespace Scripts::Utilities::Damping
