#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/input/OnScreenControl.h"
#include "engine/ui/PointerEvents.h"

namespace Scripts::UI::Controls {

// A drag area: reports the finger's offset from where it touched down as a fraction of half the
// screen, each axis clamped to -1..1 (half the screen's width to the right gives x = 1). Drives
// the free-look camera.
class TouchDrag : public engine::CopyableComponent<TouchDrag, engine::OnScreenControl>, public engine::PointerHandler {
public:
    std::string action_control;
    engine::Vec2 _pointerDownPos{0.0f};

    std::string ControlPath() const override { return action_control; }
    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return kDown | kDrag | kUp; }
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

protected:
    void OnStart() override;
};

// A button: 1 while pressed, 0 when released.
class TouchButton : public engine::CopyableComponent<TouchButton, engine::OnScreenControl>, public engine::PointerHandler {
public:
    std::string action_control;

    std::string ControlPath() const override { return action_control; }
    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return kDown | kUp; }
    void OnPointerDown(engine::PointerEventData&) override { SendValueToControl(1.0f); }
    void OnPointerUp(engine::PointerEventData&) override { SendValueToControl(0.0f); }

protected:
    void OnStart() override;
};

}  // namespace Scripts::UI::Controls
