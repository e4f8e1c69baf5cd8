#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;

// Base of the controls the user presses: whether it answers (its own switch and the canvas groups
// above it), and the tint of its target graphic per state.
class Selectable : public Component, public PointerHandler {
public:
    Graphic* targetGraphic = nullptr;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return kDown | kUp | kEnter | kExit; }

    bool interactable() const { return _interactable; }
    virtual void interactable(bool value);
    // Its own switch and no canvas group above turning it off.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

protected:
    void OnEnable() override { ApplyTint(); }
    void ApplyTint();

private:
    bool _interactable = true;
    bool _pressed = false;
};

class Button : public Selectable {
public:
    UiEvent<> onClick;
    uint32_t PointerKinds() const override { return Selectable::PointerKinds() | kClick; }
    void OnPointerClick(PointerEventData& data) override;
};

// A switch: `graphic` shows while on.
class Toggle : public Selectable {
public:
    Graphic* graphic = nullptr;
    UiEvent<bool> onValueChanged;

    uint32_t PointerKinds() const override { return Selectable::PointerKinds() | kClick; }
    bool isOn() const { return _isOn; }
    void isOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnable() override;

private:
    bool _isOn = false;
};

}  // namespace engine
