/*
 * Keeps the set of active trick flags from wheel contact, input and the preloads. The wheel status
 * event fires first and settles the flags at take-off; the step's Update then refines them and
 * compares them with the previous step. Jump callbacks change the same flags whenever the input
 * system calls them.
 */
#include "game/vehicle/TricksManager.h"

#include "engine/input/InputAction.h"
#include "game/input/BikeInputProvider.h"
#include "game/vehicle/BikeView.h"
#include "game/vehicle/WheelsStatus.h"

namespace Scripts::Vehicle {

TricksManager::TricksManager(BikeView& bike)
    : _bike(bike), _flip(bike.GetState().flipPreload), _spin(bike.GetState().spinPreload), _wheelsStatus(bike.Status()) {
    _wheelsStatus.changed.Add([this] { OnWheelsStatusChanged(); });
}

TricksManager::~TricksManager() {
    // The input provider sits on the same object as the bike and may already be gone; the action
    // itself belongs to the input system, which outlives the scene.
    if (_jumpAction) {
        // The stored ids take off only this object's two callbacks, which capture this and must
        // not outlive it.
        _jumpAction->OnStarted().Remove(_jumpStarted);
        _jumpAction->OnPerformed().Remove(_jumpPerformed);
    }
}

void TricksManager::Start() {
    _jumpAction = _bike.InputProvider()->JumpAction;
    if (!_jumpAction) return;
    _jumpStarted = _jumpAction->OnStarted().Add(
        [this](const engine::InputActionContext&) { Type |= TrickType::PRELOAD; });
    _jumpPerformed = _jumpAction->OnPerformed().Add(
        [this](const engine::InputActionContext&) { RemoveFlag(TrickType::PRELOAD); });
}

void TricksManager::Update() {
    if (_wheelsStatus.isGrounded()) {
        // A manual or stoppie ends once both wheels are down, but not while it is still in
        // transition, since it starts from that very position.
        if (_wheelsStatus.isBothGrounded() && !IsTransition() &&
            HasAny(Type, TrickType::MANUAL | TrickType::STOPPIE)) {
            Type = TrickType::NONE;
        }
        if (_bike.LocalVelocity().z < -BikeView::STILLTHRESHOLD) {
            Type |= TrickType::FAKIE;
        } else {
            RemoveFlag(TrickType::FAKIE);
        }
        // Tested after the fakie check, so a landing also drops a FAKIE set just above.
        if (_wheelsStatus.isPrevAir()) Type = TrickType::NONE;
    } else if (Type == TrickType::NONE && _bike.InputProvider()->Whip() != 0.0f) {
        // Needs an empty set, so a flip or spin chosen at take-off keeps the whip out.
        Type = TrickType::WHIP;
    }
    // Last, so the comparison sees this step's final flags.
    UpdateIsChanged();
}

void TricksManager::Reset() {
    _lastFrameType = TrickType::NONE;
    Type = TrickType::NONE;
    _isChanged = false;
}

void TricksManager::UpdateIsChanged() {
    _isChanged = _lastFrameType != Type;
    _lastFrameType = Type;
}

void TricksManager::OnWheelsStatusChanged() {
    // The event also fires for landings and drift changes; only a status with both wheels up goes
    // on.
    if (_wheelsStatus.isGrounded()) return;
    Type = TrickType::NONE;
    if (_flip.value != 0.0f) Type = _flip.value > 0.0f ? TrickType::FRONTFLIP : TrickType::BACKFLIP;
    // Added to the flip rather than replacing it: a flip of 2 with a spin of -1 gives FRONTFLIP
    // and LEFTSPIN together.
    if (_spin.value != 0.0f) Type |= _spin.value > 0.0f ? TrickType::RIGHTSPIN : TrickType::LEFTSPIN;
}

}  // namespace Scripts::Vehicle
