#pragma once

#include "engine/core/Math.h"
#include "engine/input/InputAction.h"
#include "engine/scene/Component.h"

namespace Scripts::Input {

// Follows "Camera/Movement" (the free-look drag, x negated by its binding) and tells the cameras
// and the rider's head look whether a drag is in progress and its value. Sits on an object above
// them; they find it by searching upwards.
class CameraInputProvider : public engine::CopyableComponent<CameraInputProvider> {
public:
    engine::InputAction* MovementInputAction = nullptr;  // "Camera/Movement", looked up when it starts

    bool IsOrbiting() const { return _isOrbiting; }
    engine::Vec2 OrbitInput() const { return _orbitInput; }

    CameraInputProvider() = default;
    CameraInputProvider(const CameraInputProvider& other) : engine::CopyableComponent<CameraInputProvider>(other) {}

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    bool _isOrbiting = false;
    engine::Vec2 _orbitInput{0.0f, 0.0f};
    engine::InputActionEvent::Id _started = 0;
    engine::InputActionEvent::Id _performed = 0;
    engine::InputActionEvent::Id _canceled = 0;
};

}  // namespace Scripts::Input
