#pragma once

#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// A value between `minValue` and `maxValue` set by dragging along the slider's rectangle, left
// to right. `fillRect` grows from the left edge to the value; `handleRect` sits at it.
class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    UiEvent<float> onValueChanged;

    uint32_t PointerKinds() const override { return Selectable::PointerKinds() | kDrag | kBeginDrag; }

    float value() const { return _value; }
    // Clamped (and rounded with wholeNumbers); raises onValueChanged when the value changes.
    void value(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void normalizedValue(float t);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void OnEnable() override;

private:
    float Clean(float v) const;
    void UpdateVisuals();
    void SetFromPointer(const Vec2& screen);
    float _value = 0.0f;
};

}  // namespace engine
