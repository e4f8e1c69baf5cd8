#pragma once

#include <string>

#include "engine/input/OnScreenControl.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// An on-screen button of the input system: 1 on its control while pressed, 0 when released.
class OnScreenButton : public CopyableComponent<OnScreenButton, OnScreenControl>, public PointerHandler {
public:
    std::string controlPath;

    std::string ControlPath() const override { return controlPath; }
    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return kDown | kUp; }
    void OnPointerDown(PointerEventData&) override { SendValueToControl(1.0f); }
    void OnPointerUp(PointerEventData&) override { SendValueToControl(0.0f); }
};

}  // namespace engine
