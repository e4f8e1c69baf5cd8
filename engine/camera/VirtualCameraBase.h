#pragma once

#include <cstdint>

#include "engine/camera/CameraStage.h"
#include "engine/camera/CameraState.h"
#include "engine/scene/Component.h"

namespace engine {

class AxisInputProvider;
class Transform;

// What a brain hands each camera it updates.
struct CameraUpdateEnvironment {
    float aspect = 16.0f / 9.0f;  // output width / height
    Vec3 worldUp = kUp;
};

// A camera that a brain can show: a priority, the targets it works with, and the pose it computed
// at its last update. Brains update only the cameras they show (or blend from). A camera that
// becomes live, or is enabled again, starts from its ideal pose without damping; one that comes
// back while it is still being blended from keeps its history.
class VirtualCameraBase : public Component {
public:
    int Priority() const { return _priority; }
    void SetPriority(int priority) { _priority = priority; }

    // Non-owning; a target must outlive the camera or be cleared before it goes.
    Transform* Follow() const { return _follow; }
    void SetFollow(Transform* target) { _follow = target; }
    Transform* LookAt() const { return _lookAt; }
    void SetLookAt(Transform* target) { _lookAt = target; }

    // The provider given here wins; without one the camera uses an AxisInputProvider component
    // on its own object, if there is one.
    void SetInputProvider(AxisInputProvider* provider) { _inputOverride = provider; }
    AxisInputProvider* InputProvider() const;

    // The pose of the last update (with noise) and the raw pose its damping works from.
    const CameraState& State() const { return _state; }
    const Vec3& RawPosition() const { return _rawPosition; }
    const Quat& RawRotation() const { return _rawRotation; }

    // Called by a brain once per frame while it shows (or blends from) this camera.
    void UpdateCameraState(float deltaTime, const CameraUpdateEnvironment& environment);
    // The next update starts from the ideal pose (after a cut, a teleport of the target...).
    void InvalidatePreviousState();
    bool HasPreviousState() const { return _hasPrevious; }

    // Set while registered with the scene's cameras; 0 otherwise.
    uint64_t RegistrationId() const { return _registrationId; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Builds this frame's shot. `context` carries the previous raw pose and a negative delta time
    // when there is none.
    virtual ShotState ComputeShot(const StageContext& context) = 0;
    // Drops the stages' damping state.
    virtual void ResetStages() = 0;

private:
    int _priority = 0;
    Transform* _follow = nullptr;
    Transform* _lookAt = nullptr;
    AxisInputProvider* _inputOverride = nullptr;
    CameraState _state;
    Vec3 _rawPosition{0.0f};
    Quat _rawRotation{1, 0, 0, 0};
    bool _hasPrevious = false;
    uint64_t _registrationId = 0;
};

}  // namespace engine
