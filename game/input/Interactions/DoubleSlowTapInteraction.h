#pragma once

#include "engine/input/InputInteraction.h"

namespace engine {
class InputSystem;
}

namespace Scripts::Input::Interactions {

// The jump's press pattern: tap, then press again within TapDelay of the first press and hold.
// The second press starts the action (the crouch); releasing it after more than MinHoldTime
// performs it (the hop), releasing earlier cancels. Sets no timer: an expired wait is noticed at
// the next change of the control. Registered as "DoubleSlowTap".
class DoubleSlowTapInteraction : public engine::InputInteraction {
public:
    static void Initialize(engine::InputSystem& system);

    float TapDelay = 0.3f;     // longest time from the first press to the second (s)
    float MinHoldTime = 0.75f; // the second press must last longer than this (s)

    void Process(engine::InputInteractionContext& context) override;
    void Reset() override;
    std::vector<engine::InputParameter> Parameters() override {
        return {{"TapDelay", &TapDelay, 0.0}, {"MinHoldTime", &MinHoldTime, 0.0}};
    }

private:
    bool IsDoubleTapExpired(double now) const { return now - _firstTapTime > TapDelay; }
    bool IsHoldExpired(double now) const { return now - _holdStartTime > MinHoldTime; }

    bool _isWaitingDoubleTap = false;
    double _firstTapTime = 0.0;
    double _holdStartTime = 0.0;
};

}  // namespace Scripts::Input::Interactions
