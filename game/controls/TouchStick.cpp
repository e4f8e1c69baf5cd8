/*
 * Keeps a knob within a circle around its base and reports its position as a control value.
 * ClampKnob both moves the knob and returns the value; TouchStick supplies the rectangles and
 * radius it found at start.
 */
#include "game/controls/TouchStick.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "game/controls/ControlPathCheck.h"

namespace Scripts::UI::Controls {

engine::Vec2 ClampKnob(const engine::RectTransform& base, engine::RectTransform& knob, const engine::Vec2& screen,
                       float radius) {
    engine::Vec2 p(0.0f);
    engine::RectTransform::ScreenPointToLocalPointInRectangle(base, screen, p);
    const float length = glm::length(p);
    // Too long an offset is shortened along its own direction: with radius 60, (60, 80) has length
    // 100 and becomes (36, 48), a value of (0.6, 0.8).
    if (length > radius) p *= radius / length;
    knob.anchoredPosition = p;
    // A knob as wide as its base has no travel, so the value is zero instead of a division by
    // zero.
    return radius > 0.0f ? p / radius : engine::Vec2(0.0f);
}

void TouchStick::OnStart() {
    parentRect = Object().Parent() ? Object().Parent()->GetComponent<engine::RectTransform>() : nullptr;
    stickRect = Object().GetComponent<engine::RectTransform>();
    if (!parentRect || !stickRect) {
        SetEnabled(false);
        return;
    }
    radius = parentRect->Width() / 2.0f - stickRect->Width() / 2.0f;
    EnsureControlPath(*this);
}

void TouchStick::OnDrag(engine::PointerEventData& data) {
    if (!parentRect) return;
    const engine::Vec2 value = ClampKnob(*parentRect, *stickRect, data.position, radius);
    // ClampKnob has already placed the knob, so the clamped position is read back from it.
    stickPos = stickRect->anchoredPosition;
    SendValueToControl(value);
}

void TouchStick::OnPointerUp(engine::PointerEventData&) {
    if (!stickRect) return;
    stickRect->anchoredPosition = engine::Vec2(0.0f);
    stickPos = engine::Vec2(0.0f);
    SendValueToControl(engine::Vec2(0.0f));
}

}  // namespace Scripts::UI::Controls
