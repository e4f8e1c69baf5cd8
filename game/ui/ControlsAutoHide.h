#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {
class CanvasGroup;
class InputSystem;
class UiSystem;
}  // namespace engine

namespace Scripts::UI {

// On a desktop the on-screen controls stand aside while the player uses a keyboard or a gamepad:
// the first key or stick of a real device hides the group (fully transparent, still taking
// pointers), and the first touch or mouse press brings it back. Toggle() switches it by hand.
class ControlsAutoHide : public engine::CopyableComponent<ControlsAutoHide> {
public:
    uint8_t LoopHooks() const override { return 0; }
    bool Shown() const { return _shown; }
    void SetShown(bool shown);
    void Toggle() { SetShown(!_shown); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::CanvasGroup* _group = nullptr;
    engine::InputSystem* _input = nullptr;
    engine::UiSystem* _ui = nullptr;
    uint64_t _observer = 0, _pointerListener = 0;
    bool _shown = true;
};

}  // namespace Scripts::UI
