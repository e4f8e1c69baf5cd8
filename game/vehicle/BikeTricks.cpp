// Tricks: the preload update, the ground-trick action and the manual and stoppie routines.

#include "game/input/BikeInputProvider.h"
#include "game/utilities/ExtensionMethods.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Vehicle {

using Utilities::ExtensionMethods;

void Bike::UpdateTrickPreload() {
    // In the air the preloads keep their take-off values.
    if (wheelsStatus->isBothAir()) return;
    if (wheelsStatus->isPrevAir() && wheelsStatus->isStatusChanged) {
        State.flipPreload.value = 0.0f;
        State.spinPreload.value = 0.0f;
    }
    if (!tricksManager->IsPreload()) return;
    const float dt = GetTime().FixedDeltaTime();
    // A stick axis back at the centre discards its preload at once.
    const float whip = Input->Whip();
    if (whip != 0.0f) {
        State.spinPreload.calc(whip, dt);
    } else {
        State.spinPreload.value = 0.0f;
    }
    const float pitch = Input->Pitch();
    if (pitch != 0.0f) {
        State.flipPreload.calc(pitch, dt);
    } else {
        State.flipPreload.value = 0.0f;
    }
}

void Bike::OnGroundTrick() {
    if (wheelsStatus->isBothAir()) return;
    if (Input->Pedal() < 0.0f && !tricksManager->IsStoppie()) {
        tricksManager->RemoveFlag(TrickType::MANUAL);
        ExtensionMethods::StopRoutineIfRunning(*this, _manualRoutine);
        _stoppieRoutine = StartRoutine(StoppieRoutine());
        return;
    }
    if (tricksManager->IsManual()) return;
    tricksManager->RemoveFlag(TrickType::STOPPIE);
    ExtensionMethods::StopRoutineIfRunning(*this, _stoppieRoutine);
    _manualRoutine = StartRoutine(ManualRoutine());
}

engine::Routine Bike::ManualRoutine() {
    tricksManager->Type |= TrickType::MANUAL | TrickType::TRANSITION;
    while (State._pitchAngleManual > -Settings.Tricks.manualTargetAngle) co_await engine::NextPhysicsStep{};
    // Toggled, not cleared: a take-off during the rise already dropped it, and the next landing
    // clears what this sets again.
    tricksManager->ToggleTransition();
    _manualRoutine = {};
}

engine::Routine Bike::StoppieRoutine() {
    tricksManager->Type |= TrickType::STOPPIE | TrickType::TRANSITION;
    while (State._pitchAngleStoppie < Settings.Tricks.stoppieTargetAngle && Input->Pedal() < 0.0f)
        co_await engine::NextPhysicsStep{};
    tricksManager->ToggleTransition();
    _stoppieRoutine = {};
}

}  // namespace Scripts::Vehicle
