/*
 * Turns pointer events into a pressed state, clicks and on/off changes, and tints the target
 * graphic to match. Presses and clicks count only while IsInteractable holds; setters called from
 * code skip that test.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Selectable::interactable(bool value) {
    _interactable = value;
    // Drops a press in progress, so a control switched off while held does not come back tinted as
    // pressed.
    if (!value) _pressed = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const { return _interactable && UiSystem::GroupsAllowInteraction(Object()); }

void Selectable::ApplyTint() {
    if (!targetGraphic) return;
    targetGraphic->color = !IsInteractable() ? disabledColor : _pressed ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    _pressed = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::isOn(bool value) {
    // Setting the same state again raises no event, so a handler that writes the value back ends
    // here.
    if (value == _isOn) return;
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    _isOn = value;
    if (graphic) graphic->SetEnabled(value);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (graphic) graphic->SetEnabled(_isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) isOn(!_isOn);
}

}  // namespace engine
