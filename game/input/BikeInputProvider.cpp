/*
 * Turns input action events into values for the bike. Actions are looked up at creation, callbacks
 * are attached at start and removed on destruction. Steer and balance events only set a target,
 * which the limiters process once per physics step; pedal and wheel lock are stored directly as
 * they arrive.
 */
#include "game/input/BikeInputProvider.h"

#include "engine/input/InputSystem.h"
#include "game/input/GameActions.h"
#include "engine/scene/Runtime.h"

namespace Scripts::Input {

// Only the two sensitivity settings are carried over by hand; other members of this class start
// from their defaults. The callbacks capture this, so a copy needs subscriptions of its own, which
// it makes in its own OnStart.
BikeInputProvider::BikeInputProvider(const BikeInputProvider& other)
    : engine::CopyableComponent<BikeInputProvider>(other) {
    BalanceSensitivity.Sensitivity = other.BalanceSensitivity.Sensitivity;
    SteerSensitivity.Sensitivity = other.SteerSensitivity.Sensitivity;
}

void BikeInputProvider::OnCreate() {
    engine::InputSystem* input = GetRuntime().FindService<engine::InputSystem>();
    // Without an input system no action is looked up here, and the null checks further down skip
    // the missing ones.
    if (!input) return;
    _steerInputAction = input->FindAction(GameActions::BikeSteer);
    _balanceInputAction = input->FindAction(GameActions::BikeAirControl);
    _pedalInputAction = input->FindAction(GameActions::BikePedal);
    RearWheelLockInputAction = input->FindAction(GameActions::BikeWheelLock);
    JumpAction = input->FindAction(GameActions::BikeJump);
    GroundTrick = input->FindAction(GameActions::BikeGroundTricks);
}

void BikeInputProvider::OnStart() {
    if (_steerInputAction) {
        // The target holds its last value until the next performed event.
        _steerPerformed = _steerInputAction->OnPerformed().Add(
            [this](const engine::InputActionContext& context) { SteerSensitivity.Target = context.ReadValue<float>(); });
    }
    if (_balanceInputAction) {
        // The target is the action's current value (the control that changed last), read from the
        // action itself so the limiter follows the action whichever binding reported.
        _balancePerformed = _balanceInputAction->OnPerformed().Add([this](const engine::InputActionContext&) {
            BalanceSensitivity.Target = _balanceInputAction->ReadValue<engine::Vec2>();
        });
    }
    if (_pedalInputAction) {
        _pedalPerformed = _pedalInputAction->OnPerformed().Add(
            [this](const engine::InputActionContext& context) { _pedal = context.ReadValue<float>(); });
    }
    // The lock lasts as long as the control is held, so it needs both events: performed sets it
    // and canceled clears it.
    if (RearWheelLockInputAction) {
        _lockPerformed = RearWheelLockInputAction->OnPerformed().Add(
            [this](const engine::InputActionContext&) { IsWheelLocked = true; });
        _lockCanceled = RearWheelLockInputAction->OnCanceled().Add(
            [this](const engine::InputActionContext&) { IsWheelLocked = false; });
    }
}

void BikeInputProvider::OnAfterPhysicsStep() {
    // The limiters advance by the fixed step, so their response does not depend on the frame rate.
    const float dt = GetTime().FixedDeltaTime();
    SteerSensitivity.Process(dt);
    BalanceSensitivity.Process(dt);
}

void BikeInputProvider::OnDestroy() { Unsubscribe(); }

// The callbacks hold a raw this pointer, so they must be gone before the component is. Each token
// goes back to the list that issued it; the wheel lock has two, one per event.
void BikeInputProvider::Unsubscribe() {
    if (_steerInputAction) _steerInputAction->OnPerformed().Remove(_steerPerformed);
    if (_balanceInputAction) _balanceInputAction->OnPerformed().Remove(_balancePerformed);
    if (_pedalInputAction) _pedalInputAction->OnPerformed().Remove(_pedalPerformed);
    if (RearWheelLockInputAction) {
        RearWheelLockInputAction->OnPerformed().Remove(_lockPerformed);
        RearWheelLockInputAction->OnCanceled().Remove(_lockCanceled);
    }
}

}  // namespace Scripts::Input
