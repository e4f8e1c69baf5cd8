/*
 * Each change of the control drives one step of a two-stage wait: the first change only notes its
 * time, a second press starts the action, and its release decides the outcome. The wait for the
 * second press is kept in a flag here, because the context stays in Waiting until Started is
 * called.
 */
#include "game/input/Interactions/DoubleSlowTapInteraction.h"

#include "engine/input/InputSystem.h"

namespace Scripts::Input::Interactions {

using engine::InputActionPhase;

void DoubleSlowTapInteraction::Initialize(engine::InputSystem& system) {
    system.Registry().RegisterInteraction<DoubleSlowTapInteraction>("DoubleSlowTap");
}

void DoubleSlowTapInteraction::Process(engine::InputInteractionContext& context) {
    const double now = context.Time();
    // The change that finds the wait expired is used up by the cancellation: a late press does
    // not also begin a new first tap.
    if (_isWaitingDoubleTap && IsDoubleTapExpired(now)) {
        context.Canceled();
        _isWaitingDoubleTap = false;
        return;
    }
    switch (context.Phase()) {
        case InputActionPhase::Started:
            // A change that leaves the control pressed does not end the hold. With the defaults, a
            // press at 10.2 released at 11.0 lasted 0.8 s and performs; released at 10.8 it
            // cancels.
            if (context.ControlIsActuated()) return;
            if (IsHoldExpired(now)) {
                context.Performed();
            } else {
                context.Canceled();
            }
            break;
        case InputActionPhase::Waiting:
            // The first tap's own release also arrives here, with the flag set and the control not
            // actuated, and changes nothing.
            if (!_isWaitingDoubleTap) {
                _isWaitingDoubleTap = true;
                _firstTapTime = now;
            } else if (context.ControlIsActuated()) {
                // Cleared before the hold begins, or the expiry check at the top would cancel a
                // hold longer than TapDelay.
                _isWaitingDoubleTap = false;
                context.Started();
                _holdStartTime = now;
            }
            break;
        default: break;
    }
}

void DoubleSlowTapInteraction::Reset() {
    _isWaitingDoubleTap = false;
    _firstTapTime = 0.0;
    _holdStartTime = 0.0;
}

}  // namespace Scripts::Input::Interactions
