#pragma once

#include "engine/input/InputInteraction.h"

namespace engine {
class InputSystem;
}

namespace Scripts::Input::Interactions {

// The rear-wheel lock's press pattern: any change starts the action and a TapDelay timer; a press
// before the timer expires performs it, and it stays performed while held; the release cancels.
// Without the second press the timer cancels it. Registered as "DoubleTapHold".
class DoubleTapHoldInteraction : public engine::InputInteraction {
public:
    static void Initialize(engine::InputSystem& system);

    float TapDelay = 0.125f;  // longest time from the first press to the second (s)

    void Process(engine::InputInteractionContext& context) override;
    std::vector<engine::InputParameter> Parameters() override { return {{"TapDelay", &TapDelay, 0.0}}; }
};

}  // namespace Scripts::Input::Interactions
