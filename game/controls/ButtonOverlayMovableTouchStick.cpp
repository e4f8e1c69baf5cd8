/*
 * Lets one finger work the stick and an overlaid button together. A touch goes to the base stick
 * first and then to the first button whose rectangle contains it. The cached rectangles and held
 * flags run parallel to Buttons, so an index means the same button in all three.
 */
#include "game/controls/ButtonOverlayMovableTouchStick.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/RectTransform.h"

namespace Scripts::UI::Controls {

void ButtonOverlayMovableTouchStick::OnCreate() {
    MovableTouchStick::OnCreate();
    CollectButtons();
}

void ButtonOverlayMovableTouchStick::CollectButtons() {
    _rects.clear();
    for (engine::OnScreenButton* button : Buttons) {
        // A null button keeps its slot as a null rectangle, which the hit test skips, so the
        // indices stay aligned.
        _rects.push_back(button ? button->Object().GetComponent<engine::RectTransform>() : nullptr);
    }
    _isButtonHeld.assign(Buttons.size(), false);
}

void ButtonOverlayMovableTouchStick::OnPointerDown(engine::PointerEventData& data) {
    MovableTouchStick::OnPointerDown(data);
    // Buttons given after creation (a layout wired late) are picked up at the first touch.
    if (_rects.size() != Buttons.size()) CollectButtons();
    for (size_t i = 0; i < Buttons.size(); ++i) {
        if (!_rects[i] || !engine::RectTransform::RectangleContainsScreenPoint(*_rects[i], data.position)) continue;
        Buttons[i]->OnPointerDown(data);
        _isButtonHeld[i] = !_isButtonHeld[i];
        break;
    }
}

void ButtonOverlayMovableTouchStick::OnPointerUp(engine::PointerEventData& data) {
    if (!stick) return;
    SendValueToControl(engine::Vec2(0.0f));
    stick->anchoredPosition = engine::Vec2(0.0f);
    stickBackground->Object().SetActive(false);
    // Release follows the held flag and not the finger's position, so a button is let go even when
    // the finger has slid off it.
    for (size_t i = 0; i < _isButtonHeld.size(); ++i) {
        if (!_isButtonHeld[i]) continue;
        Buttons[i]->OnPointerUp(data);
        _isButtonHeld[i] = !_isButtonHeld[i];
        break;
    }
}

}  // namespace Scripts::UI::Controls
