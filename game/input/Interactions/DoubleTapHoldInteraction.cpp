/*
 * The context's phase is the whole state here: a change in Waiting starts the action and its
 * timer, a press in Started performs it, and a release in Performed ends it.
 */
#include "game/input/Interactions/DoubleTapHoldInteraction.h"

#include "engine/input/InputSystem.h"

namespace Scripts::Input::Interactions {

using engine::InputActionPhase;

void DoubleTapHoldInteraction::Initialize(engine::InputSystem& system) {
    system.Registry().RegisterInteraction<DoubleTapHoldInteraction>("DoubleTapHold");
}

void DoubleTapHoldInteraction::Process(engine::InputInteractionContext& context) {
    const InputActionPhase phase = context.Phase();
    // An expiry seen while Performed is passed over, so the first tap's timer cannot end a hold
    // that outlasts it.
    if (context.TimerHasExpired() && phase != InputActionPhase::Performed) {
        context.Canceled();
        return;
    }
    switch (phase) {
        case InputActionPhase::Performed:
            if (!context.ControlIsActuated()) context.Canceled();
            break;
        case InputActionPhase::Started:
            // Performed on a press, so it stays performed for as long as the key is held.
            if (context.ControlIsActuated()) context.Performed();
            break;
        case InputActionPhase::Waiting:
            context.Started();
            context.SetTimeout(TapDelay);
            break;
        default: break;
    }
}

}  // namespace Scripts::Input::Interactions
