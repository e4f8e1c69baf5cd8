/*
 * Subscribes to the three phases of the camera-movement action at start and unsubscribes at
 * destruction. Each phase copies its value into _orbitInput, and _isOrbiting stays true from
 * started until canceled. The callbacks capture this, so they must not outlive the component.
 */
#include "game/input/CameraInputProvider.h"

#include "engine/input/InputSystem.h"
#include "game/input/GameActions.h"
#include "engine/scene/Runtime.h"

namespace Scripts::Input {

void CameraInputProvider::OnStart() {
    engine::InputSystem* input = GetRuntime().FindService<engine::InputSystem>();
    MovementInputAction = input ? input->FindAction(GameActions::CameraMovement) : nullptr;
    // Without an input system or the action nothing is subscribed, and the getters keep returning
    // false and zero.
    if (!MovementInputAction) return;
    _started = MovementInputAction->OnStarted().Add([this](const engine::InputActionContext& context) {
        _orbitInput = context.ReadValue<engine::Vec2>();
        _isOrbiting = true;
    });
    _performed = MovementInputAction->OnPerformed().Add(
        [this](const engine::InputActionContext& context) { _orbitInput = context.ReadValue<engine::Vec2>(); });
    // The value is still read on cancel, so OrbitInput does not keep the last drag value.
    _canceled = MovementInputAction->OnCanceled().Add([this](const engine::InputActionContext& context) {
        _orbitInput = context.ReadValue<engine::Vec2>();
        _isOrbiting = false;
    });
}

void CameraInputProvider::OnDestroy() {
    if (!MovementInputAction) return;
    MovementInputAction->OnStarted().Remove(_started);
    MovementInputAction->OnPerformed().Remove(_performed);
    MovementInputAction->OnCanceled().Remove(_canceled);
}

}  // namespace Scripts::Input
