/*
 * Turns the drag's absolute value into a scaled change per axis, remembering the last reading of
 * each axis separately.
 */
#include "game/camera/RigDeltaInputProvider.h"

#include "engine/scene/SceneObject.h"
#include "game/input/CameraInputProvider.h"

namespace Scripts::Camera {

void RigDeltaInputProvider::OnStart() { _cameraInput = Object().GetComponentInParent<Input::CameraInputProvider>(); }

float RigDeltaInputProvider::GetAxisValue(int axis) {
    if (axis < 0 || axis >= static_cast<int>(_prevAxisValue.size())) return 0.0f;
    const size_t i = static_cast<size_t>(axis);
    if (!_cameraInput || !_cameraInput->IsOrbiting()) {
        // The next drag is measured from zero: readings of 0.2 and then 0.5 return 0.2 and 0.3
        // before scaling.
        _prevAxisValue[i] = 0.0f;
        return 0.0f;
    }
    const float v = BoundAxisProvider::GetAxisValue(axis);
    const float d = v - _prevAxisValue[i];
    _prevAxisValue[i] = v;
    return d * InputScale[i];
}

}  // namespace Scripts::Camera
