#pragma once

#include <vector>

#include "game/controls/MovableTouchStick.h"

namespace engine {
class OnScreenButton;
}

namespace Scripts::UI::Controls {

// A movable stick whose touch area also covers on-screen buttons: the touch that places the stick
// also presses the first button (in `Buttons` order) under it, and the lift releases it.
class ButtonOverlayMovableTouchStick : public MovableTouchStick {
public:
    std::vector<engine::OnScreenButton*> Buttons;  // set in the scene

    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<ButtonOverlayMovableTouchStick>(*this);
    }
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    bool IsButtonHeld(size_t index) const { return index < _isButtonHeld.size() && _isButtonHeld[index]; }

protected:
    void OnCreate() override;

private:
    void CollectButtons();
    std::vector<engine::RectTransform*> _rects;
    std::vector<bool> _isButtonHeld;
};

}  // namespace Scripts::UI::Controls
