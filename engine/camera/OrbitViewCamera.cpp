/*
 * Turns a heading, pitch and distance into a camera position that looks at the target; Orbit, Zoom
 * and Set keep the three within limits, so ComputeShot uses them as they are.
 */
#include "engine/camera/OrbitViewCamera.h"

#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {

void OrbitViewCamera::Orbit(float yawDegrees, float pitchDegrees) {
    _yaw = Repeat(_yaw + yawDegrees + 180.0f, 360.0f) - 180.0f;
    _pitch = Clamp(_pitch + pitchDegrees, kMinPitchDegrees, kMaxPitchDegrees);
}

void OrbitViewCamera::Zoom(float factor) {
    // Written negated so that a NaN factor is ignored too.
    if (!(factor > 0.0f)) return;
    _distance = Clamp(_distance * factor, kMinDistance, kMaxDistance);
}

void OrbitViewCamera::Set(float yawDegrees, float pitchDegrees, float distance) {
    // Starting from zero makes Orbit's relative turn absolute.
    _yaw = 0.0f;
    _pitch = 0.0f;
    Orbit(yawDegrees, pitchDegrees);
    _distance = Clamp(distance, kMinDistance, kMaxDistance);
}

ShotState OrbitViewCamera::ComputeShot(const StageContext& context) {
    const Vec3 target = context.follow ? context.follow->Position() : GetTransform().Position();
    // Pitch applies first, then yaw about up, so the view gains no roll.
    const Quat turn = AngleAxis(_yaw, kUp) * AngleAxis(_pitch, kRight);
    const Vec3 forward = Rotate(turn, kForward);
    ShotState shot;
    shot.rawPosition = target - forward * _distance;
    shot.rawRotation = LookRotation(forward, context.worldUp);
    shot.fovDegrees = fovDegrees;
    return shot;
}

}  // namespace engine
