/*
 * Drives a camera's update: it gathers targets, input and the previous raw pose into a context,
 * has the subclass compute a shot, and stores the result for the next update. Enabling or
 * invalidating clears the history flag, and a finished update sets it.
 */
#include "engine/camera/VirtualCameraBase.h"

#include "engine/camera/AxisInputProvider.h"
#include "engine/camera/CameraRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

AxisInputProvider* VirtualCameraBase::InputProvider() const {
    if (_inputOverride) return _inputOverride;
    return Object().GetComponent<AxisInputProvider>();
}

void VirtualCameraBase::UpdateCameraState(float deltaTime, const CameraUpdateEnvironment& environment) {
    StageContext context;
    // A negative delta means "no history", so with history a delta of -0.01 is raised to 0 to keep
    // it from reading as a first update.
    context.deltaTime = _hasPrevious ? (deltaTime > 0.0f ? deltaTime : 0.0f) : -1.0f;
    context.aspect = environment.aspect;
    context.worldUp = environment.worldUp;
    context.follow = _follow;
    context.lookAt = _lookAt;
    context.input = InputProvider();
    context.previousRawPosition = _rawPosition;
    context.previousRawRotation = _rawRotation;
    if (!_hasPrevious) ResetStages();

    ShotState shot = ComputeShot(context);
    _rawPosition = shot.rawPosition;
    _rawRotation = shot.rawRotation;
    _state = shot.Final();
    _hasPrevious = true;
}

void VirtualCameraBase::InvalidatePreviousState() { _hasPrevious = false; }

void VirtualCameraBase::OnEnable() {
    _registrationId = CameraRegistry::Of(GetRuntime()).Add(*this);
    // A camera coming back has no valid history.
    _hasPrevious = false;
}

void VirtualCameraBase::OnDisable() {
    CameraRegistry::Of(GetRuntime()).Remove(*this);
    _registrationId = 0;
}

}  // namespace engine
