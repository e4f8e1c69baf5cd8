/*
 * Turns two player-driven axes into the shot's raw rotation, replacing the one it had, measured
 * from the world axes or the follow target's level heading.
 */
#include "engine/camera/PovAim.h"

#include "engine/camera/AxisInputProvider.h"
#include "engine/scene/Transform.h"

namespace engine {

void PovAim::Mutate(ShotState& shot, const StageContext& context) {
    float dt = context.deltaTime > 0.0f ? context.deltaTime : 0.0f;
    float inX = context.input ? context.input->GetAxisValue(AxisInputProvider::kAxisX) : 0.0f;
    float inY = context.input ? context.input->GetAxisValue(AxisInputProvider::kAxisY) : 0.0f;
    _horizontal.Update(inX, dt);
    _vertical.Update(inY, dt);
    // Recentering follows both updates because it tests the idle time they just changed.
    _horizontal.Recenter(_settings.horizontalRecentering, 0.0f, dt);
    _vertical.Recenter(_settings.verticalRecentering, 0.0f, dt);

    Quat reference = Identity();
    if (_settings.reference == PovReference::FollowTargetHeading && context.follow) {
        Vec3 heading = ProjectOnPlane(context.follow->Forward(), context.worldUp);
        // A target facing straight up or down has no heading, so yaw then counts from world +z.
        if (SqrMagnitude(heading) > 1e-8f) reference = LookRotation(heading, context.worldUp);
    }
    shot.rawRotation = Normalize(reference * Euler(_vertical.Value(), _horizontal.Value(), 0.0f));
}

}  // namespace engine
