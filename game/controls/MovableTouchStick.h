#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/input/OnScreenControl.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class RectTransform;
}

namespace Scripts::UI::Controls {

// A virtual stick placed where the finger lands inside its touch area (this object's rectangle).
// Its first child is the stick's base, hidden while not touched; the base's first child is the
// knob.
class MovableTouchStick : public engine::CopyableComponent<MovableTouchStick, engine::OnScreenControl>,
                          public engine::PointerHandler {
public:
    std::string action_control;

    engine::RectTransform* rect = nullptr;
    engine::RectTransform* stickBackground = nullptr;
    engine::RectTransform* stick = nullptr;
    float radius = 0.0f;
    engine::Vec2 stickPos{0.0f};

    std::string ControlPath() const override { return action_control; }
    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return kDown | kDrag | kUp; }
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

protected:
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace Scripts::UI::Controls
