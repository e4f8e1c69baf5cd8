#pragma once

#include "engine/input/InputActionPhase.h"
#include "engine/input/InputParameters.h"
#include "engine/input/InputValue.h"

namespace engine {

class InputAction;
class InputControl;
struct InteractionSlot;

// What an interaction sees of the input system when it is fed a change of its bound control or
// the expiry of its timer, and the operations through which it moves its action's phase.
class InputInteractionContext {
public:
    // Input time of the change or of the timer's expiry (seconds).
    double Time() const { return _time; }
    // The interaction's own phase: Waiting, Started or Performed.
    InputActionPhase Phase() const;
    // The binding's processed value is at or beyond `threshold` (the default press point if < 0).
    bool ControlIsActuated(float threshold = -1.0f) const;
    bool TimerHasExpired() const { return _timerExpired; }
    InputValue ReadValue() const { return _value; }
    const InputControl* Control() const { return _control; }

    void Started();
    // Performed while the control is still actuated stays performed until the interaction cancels
    // it (a held second press); performed on a release returns to waiting at once.
    void Performed();
    void PerformedAndStayPerformed();
    void PerformedAndGoBackToWaiting();
    void Canceled();
    // Back to waiting without a callback (a press-only interaction whose key was released).
    void Waiting();
    // Feeds the interaction once more, with TimerHasExpired(), `seconds` after Time().
    void SetTimeout(double seconds);

private:
    friend class InputAction;
    InputAction* _action = nullptr;
    InteractionSlot* _slot = nullptr;
    double _time = 0.0;
    bool _timerExpired = false;
    InputValue _value;
    const InputControl* _control = nullptr;
};

// A small state machine that decides when a button action is started, performed or canceled.
// Fed every change of its bound control and every expiry of its timer; Reset() runs whenever it
// returns to waiting.
class InputInteraction : public InputParameterized {
public:
    virtual void Process(InputInteractionContext& context) = 0;
    virtual void Reset() {}
};

}  // namespace engine
