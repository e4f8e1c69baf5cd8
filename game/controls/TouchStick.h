#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/input/OnScreenControl.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class RectTransform;
}

namespace Scripts::UI::Controls {

// Knob clamping, shared by the sticks: the pointer in the base's local coordinates, held inside
// `radius`; the knob goes there and the value is that position over the radius (inside the unit
// disc).
engine::Vec2 ClampKnob(const engine::RectTransform& base, engine::RectTransform& knob, const engine::Vec2& screen,
                       float radius);

// A fixed virtual stick: on the knob, whose parent is the stick's base. The knob follows the
// finger within the base's circle; lifting the finger centres it and sends (0, 0).
class TouchStick : public engine::CopyableComponent<TouchStick, engine::OnScreenControl>, public engine::PointerHandler {
public:
    std::string action_control;

    float radius = 0.0f;
    engine::Vec2 stickPos{0.0f};
    engine::RectTransform* parentRect = nullptr;
    engine::RectTransform* stickRect = nullptr;

    std::string ControlPath() const override { return action_control; }
    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return kDrag | kUp; }
    void OnDrag(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

protected:
    void OnStart() override;
};

}  // namespace Scripts::UI::Controls
