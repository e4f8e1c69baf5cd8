#pragma once

#include "engine/camera/CameraStage.h"

namespace engine {

// Which frame of the follow target the offset and the position damping are measured in.
enum class FollowBinding {
    LockToTarget,             // the target's full rotation
    LockToTargetNoRoll,       // the target's forward, with up as close to world up as it allows
    LockToTargetWithWorldUp,  // the target's heading only (yaw about world up)
    WorldSpace,               // world axes; the target's rotation is ignored
};

struct FollowBodySettings {
    FollowBinding binding = FollowBinding::LockToTargetWithWorldUp;
    Vec3 followOffset{0.0f, 2.0f, -5.0f};  // camera position in the bound frame (m; x right, y up, z forward)
    // Position damping along the bound frame's x, y and z axes (s, see CameraDamping).
    Vec3 positionDamping{1.0f, 1.0f, 1.0f};
    // Damping of the bound frame's turn towards the target's rotation, per Euler angle (s).
    float pitchDamping = 0.0f;
    float yawDamping = 0.0f;
    float rollDamping = 0.0f;
};

// Body stage: keeps the camera at an offset from the follow target, in the target's frame, with
// the camera's lag damped per axis and the frame's rotation damped per angle. The raw rotation is
// set to the damped frame, so without an aim stage the camera looks where that frame looks.
class FollowBody : public CameraStage {
public:
    FollowBody() = default;
    explicit FollowBody(const FollowBodySettings& settings) : _settings(settings) {}

    FollowBodySettings& Settings() { return _settings; }
    const FollowBodySettings& Settings() const { return _settings; }

    StageSlot Slot() const override { return StageSlot::Body; }
    void Mutate(ShotState& shot, const StageContext& context) override;
    void Reset() override { _hasFrame = false; }

    // The damped frame of the last update.
    const Quat& DampedFrame() const { return _frame; }

private:
    Quat BoundFrame(const Quat& targetRotation, const Vec3& up) const;

    FollowBodySettings _settings;
    Quat _frame{1, 0, 0, 0};
    bool _hasFrame = false;
};

}  // namespace engine
