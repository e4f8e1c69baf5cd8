/*
 * Builds the object's local rotation anew each frame from the angles captured in OnStart plus a
 * yaw and pitch offset, so no error accumulates in the transform. During a drag the offset follows
 * the input directly; otherwise it shrinks towards zero at a limited speed.
 */
#include "game/camera/ChestCameraPovRotator.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/input/CameraInputProvider.h"

namespace Scripts::Camera {

namespace {

// Straight towards the target, by at most maxDelta of distance.
engine::Vec2 MoveTowards(const engine::Vec2& current, const engine::Vec2& target, float maxDelta) {
    const engine::Vec2 gap = target - current;
    const float distance = glm::length(gap);
    if (distance <= maxDelta || distance == 0.0f) return target;
    return current + gap / distance * maxDelta;
}

}  // namespace

void ChestCameraPovRotator::OnStart() {
    const engine::Transform& t = GetTransform();
    _yRotAxis = engine::Rotate(t.LocalRotation(), engine::kUp);
    const engine::Vec3 euler = t.LocalEulerAngles();
    _defaultRotation = engine::Vec2(euler.y, euler.x);
    _cameraInput = Object().GetComponentInParent<Input::CameraInputProvider>();
}

void ChestCameraPovRotator::OnFrame() {
    if (_cameraInput && _cameraInput->IsOrbiting()) {
        const engine::Vec2 input = _cameraInput->OrbitInput();
        _rotAngles = engine::Vec2(input.x * Limits.x, input.y * Limits.y);
    } else {
        // Yaw and pitch shrink along one straight line and reach zero together: from (3, 4), a
        // step of 1 leaves (2.4, 3.2).
        _rotAngles = MoveTowards(_rotAngles, engine::Vec2(0.0f), RecenterSpeed * GetTime().DeltaTime());
    }
    // The right-hand factor acts first: pitch, then yaw.
    GetTransform().SetLocalRotation(engine::AngleAxis(_defaultRotation.x + _rotAngles.x, _yRotAxis) *
                                    engine::AngleAxis(_defaultRotation.y + _rotAngles.y, engine::kRight));
}

}  // namespace Scripts::Camera
