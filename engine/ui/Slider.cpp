/*
 * Converts a pointer position into a value, and the value into anchors for the fill and the
 * handle. A press or drag runs through SetFromPointer, normalizedValue and value, which cleans the
 * number, moves the visuals and then notifies. SetValueWithoutNotify does the same without the
 * event.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clean(float v) const {
    v = Clamp(v, minValue, maxValue);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::value(float v) {
    const float clean = Clean(v);
    // Compares after cleaning: with wholeNumbers and a range of 0 to 10, dragging from 2.1 to 2.4
    // stays at 2 and raises nothing.
    if (clean == _value) return;
    _value = clean;
    UpdateVisuals();
    onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) {
    _value = Clean(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const { return InverseLerp(minValue, maxValue, _value); }

void Slider::normalizedValue(float t) { value(LerpUnclamped(minValue, maxValue, Clamp01(t))); }

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (fillRect) {
        fillRect->anchorMin = Vec2(0.0f, 0.0f);
        fillRect->anchorMax = Vec2(t, 1.0f);
        fillRect->SetOffsets(Vec2(0.0f), Vec2(0.0f));
    }
    if (handleRect) {
        handleRect->anchorMin = Vec2(t, 0.5f);
        handleRect->anchorMax = Vec2(t, 0.5f);
        handleRect->anchoredPosition = Vec2(0.0f);
    }
}

void Slider::SetFromPointer(const Vec2& screen) {
    const RectTransform* rect = Object().GetComponent<RectTransform>();
    if (!rect) return;
    const Rect r = rect->GetRect();
    const Vec2 local = rect->ScreenToLocal(screen);
    if (r.width <= 0.0f) return;
    // With a rectangle starting at x = -50 and 200 wide, local x = 30 gives 80 / 200 = 0.4.
    // Positions beyond either edge are clamped by normalizedValue.
    normalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

}  // namespace engine
