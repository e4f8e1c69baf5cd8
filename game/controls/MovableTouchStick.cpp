/*
 * Drives a stick that appears under the finger. Creation finds the base and knob and works out how
 * far the knob may travel. A touch moves the base there and shows it, drags send the clamped
 * offset, and a lift centres the knob, sends zero and hides the base.
 */
#include "game/controls/MovableTouchStick.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "game/controls/ControlPathCheck.h"
#include "game/controls/TouchStick.h"

namespace Scripts::UI::Controls {

namespace {
engine::RectTransform* FirstChildRect(engine::SceneObject* object) {
    if (!object || object->Children().empty()) return nullptr;
    return object->Children().front()->GetComponent<engine::RectTransform>();
}
}  // namespace

void MovableTouchStick::OnCreate() {
    rect = Object().GetComponent<engine::RectTransform>();
    stickBackground = FirstChildRect(&Object());
    stick = stickBackground ? FirstChildRect(&stickBackground->Object()) : nullptr;
    // The travel keeps the knob's edge within the base: a base 200 wide and a knob 80 wide give
    // 100 - 40 = 60.
    if (stickBackground && stick) radius = stickBackground->Width() / 2.0f - stick->Width() / 2.0f;
}

void MovableTouchStick::OnStart() {
    if (!rect || !stickBackground || !stick) {
        SetEnabled(false);
        return;
    }
    EnsureControlPath(*this);
}

void MovableTouchStick::OnPointerDown(engine::PointerEventData& data) {
    if (!rect) return;
    // The base is a child of this rectangle, so the screen point is converted to local coordinates
    // before it becomes the anchored position.
    engine::RectTransform::ScreenPointToLocalPointInRectangle(*rect, data.position, stickPos);
    stickBackground->anchoredPosition = stickPos;
    stickBackground->Object().SetActive(true);
}

void MovableTouchStick::OnDrag(engine::PointerEventData& data) {
    if (!stickBackground) return;
    SendValueToControl(ClampKnob(*stickBackground, *stick, data.position, radius));
}

void MovableTouchStick::OnPointerUp(engine::PointerEventData&) {
    if (!stick) return;
    stick->anchoredPosition = engine::Vec2(0.0f);
    // Zero is sent explicitly; otherwise the last value sent would be that of the final drag.
    SendValueToControl(engine::Vec2(0.0f));
    stickBackground->Object().SetActive(false);
}

}  // namespace Scripts::UI::Controls
