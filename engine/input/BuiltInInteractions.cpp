/*
 * Small state machines that turn a control's press state into the started, performed and canceled
 * steps of an action. Each Process call reads the current phase, and the timer where one is used,
 * then makes the transition that fits, or none. The phase lives in the context; only the multi-tap
 * keeps progress of its own between calls.
 */
#include "engine/input/BuiltInInteractions.h"

#include "engine/input/InputRegistry.h"

namespace engine {

void PressInteraction::Process(InputInteractionContext& context) {
    const bool actuated = context.ControlIsActuated(pressPoint);
    const InputActionPhase phase = context.Phase();
    if (behavior == 1) {
        if (phase == InputActionPhase::Waiting && actuated) {
            context.Started();
        } else if (phase == InputActionPhase::Started && !actuated) {
            context.PerformedAndGoBackToWaiting();
        }
        return;
    }
    if (phase == InputActionPhase::Waiting && actuated) {
        context.Started();
        // Staying performed keeps a held control from firing again: the next press counts only
        // once the release has brought the phase back to Waiting.
        context.PerformedAndStayPerformed();
    } else if (phase == InputActionPhase::Performed && !actuated) {
        context.Waiting();
    }
}

void TapInteraction::Process(InputInteractionContext& context) {
    const InputActionPhase phase = context.Phase();
    // The timer is looked at before the control, so a release seen in the same call as the expiry
    // cancels instead of performing.
    if (context.TimerHasExpired()) {
        if (phase == InputActionPhase::Started) context.Canceled();
        return;
    }
    const bool actuated = context.ControlIsActuated(pressPoint);
    if (phase == InputActionPhase::Waiting && actuated) {
        context.Started();
        context.SetTimeout(duration);
    } else if (phase == InputActionPhase::Started && !actuated) {
        context.PerformedAndGoBackToWaiting();
    }
}

void MultiTapInteraction::Process(InputInteractionContext& context) {
    const InputActionPhase phase = context.Phase();
    if (context.TimerHasExpired()) {
        if (phase == InputActionPhase::Started) context.Canceled();
        return;
    }
    const bool actuated = context.ControlIsActuated(pressPoint);
    if (phase == InputActionPhase::Waiting) {
        if (!actuated) return;
        context.Started();
        _tapsDone = 0;
        _awaitingRelease = true;
        context.SetTimeout(tapTime);
        return;
    }
    if (phase != InputActionPhase::Started) return;
    // With tapCount 2, the first release makes _tapsDone 1 and opens the gap, the second press
    // closes it, and the second release makes 2 and performs.
    if (_awaitingRelease && !actuated) {
        ++_tapsDone;
        if (_tapsDone >= tapCount) {
            context.PerformedAndGoBackToWaiting();
            return;
        }
        _awaitingRelease = false;
        // The limit now covers the pause before the next press, until that press sets tapTime
        // again.
        context.SetTimeout(tapDelay);
    } else if (!_awaitingRelease && actuated) {
        _awaitingRelease = true;
        context.SetTimeout(tapTime);
    }
}

// The first press sets both fields itself, so a new sequence does not depend on this having run.
void MultiTapInteraction::Reset() {
    _tapsDone = 0;
    _awaitingRelease = false;
}

void DefaultPressInteraction::Process(InputInteractionContext& context) {
    const bool actuated = context.ControlIsActuated();
    const InputActionPhase phase = context.Phase();
    if (phase == InputActionPhase::Waiting && actuated) {
        context.Started();
        context.PerformedAndStayPerformed();
    } else if (phase == InputActionPhase::Performed && !actuated) {
        context.Canceled();
    }
}

void RegisterBuiltInInteractions(InputRegistry& registry) {
    registry.RegisterInteraction<PressInteraction>("Press");
    registry.RegisterInteraction<TapInteraction>("Tap");
    registry.RegisterInteraction<MultiTapInteraction>("MultiTap");
}

}  // namespace engine
