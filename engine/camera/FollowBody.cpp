/*
 * Places the camera at an offset from its follow target in two damped steps. The target's rotation
 * is first reduced to the bound frame and `_frame` turns towards it; the offset is then applied in
 * that already turned frame, and the position closes its gap from the previous raw position.
 * `_frame` carries over between updates until Reset.
 */
#include "engine/camera/FollowBody.h"

#include "engine/camera/CameraDamping.h"
#include "engine/scene/Transform.h"

namespace engine {

Quat FollowBody::BoundFrame(const Quat& targetRotation, const Vec3& up) const {
    switch (_settings.binding) {
        case FollowBinding::LockToTarget:
            return targetRotation;
        case FollowBinding::LockToTargetNoRoll:
            return LookRotation(Rotate(targetRotation, kForward), up);
        case FollowBinding::LockToTargetWithWorldUp: {
            Vec3 heading = ProjectOnPlane(Rotate(targetRotation, kForward), up);
            // A target pointing straight up or down has no heading; keep the last one.
            if (SqrMagnitude(heading) < 1e-8f) return _hasFrame ? _frame : Identity();
            return LookRotation(heading, up);
        }
        case FollowBinding::WorldSpace:
            return Identity();
    }
    return Identity();
}

void FollowBody::Mutate(ShotState& shot, const StageContext& context) {
    if (!context.follow) return;
    Vec3 targetPosition = context.follow->Position();
    Quat desiredFrame = BoundFrame(context.follow->Rotation(), context.worldUp);

    bool rigid = _settings.pitchDamping <= 0.0f && _settings.yawDamping <= 0.0f && _settings.rollDamping <= 0.0f;
    // With no earlier frame or no previous state there is nothing to lag behind, so the frame
    // snaps to its goal.
    if (!_hasFrame || !context.HasPrevious() || rigid) {
        _frame = desiredFrame;
    } else {
        // Damp each Euler angle of the turn still to go, measured in the damped frame, so pitch,
        // yaw and roll each lag by their own time.
        Vec3 euler = EulerAngles(Inverse(_frame) * desiredFrame);
        // The signed difference from 0 makes a small backward turn damp as a small turn, not as
        // almost a full one.
        Vec3 signedEuler{DeltaAngle(0.0f, euler.x), DeltaAngle(0.0f, euler.y), DeltaAngle(0.0f, euler.z)};
        Vec3 step{Damp(signedEuler.x, _settings.pitchDamping, context.deltaTime),
                  Damp(signedEuler.y, _settings.yawDamping, context.deltaTime),
                  Damp(signedEuler.z, _settings.rollDamping, context.deltaTime)};
        // Multiplied on the right because the step was measured in the axes of `_frame`;
        // normalizing stops rounding errors from building up over many updates.
        _frame = Normalize(_frame * Euler(step));
    }
    _hasFrame = true;

    Vec3 desired = targetPosition + Rotate(_frame, _settings.followOffset);
    Vec3 position = desired;
    if (context.HasPrevious()) {
        // The gap is taken into the frame's axes so that each has its own lag. With a damping of 1
        // s and a 0.5 s update, 0.01^0.5 = 0.1 of it remains.
        Vec3 gapLocal = Rotate(Inverse(_frame), desired - context.previousRawPosition);
        position = context.previousRawPosition + Rotate(_frame, Damp(gapLocal, _settings.positionDamping, context.deltaTime));
    }
    shot.rawPosition = position;
    shot.rawRotation = _frame;
}

}  // namespace engine
