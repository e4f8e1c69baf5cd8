#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/UiStage.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

// Scrolls `content` inside `viewport` (its own rectangle when none): dragged by a finger, thrown
// on with inertia, pulled back by elastic ends when dragged past them, and stepped by the mouse
// wheel. Runs on unscaled time, so it scrolls in menus that pause the game.
//
// The normalized position runs from 0 (bottom or left end) to 1 (top or right end); content that
// fits the viewport reads 0.
class ScrollRect : public Component, public PointerHandler {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool horizontal = false;
    bool vertical = true;
    float elasticity = 0.1f;          // seconds the elastic return takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second of coasting
    float scrollSensitivity = 24.0f;  // canvas units per wheel step
    UiEvent<Vec2> onValueChanged;

    uint8_t LoopHooks() const override { return kFrameHook; }
    LoopPlacement Placement() const override { return UiFramePlacement(); }
    uint32_t PointerKinds() const override { return kBeginDrag | kDrag | kEndDrag | kScroll | kDown; }

    float verticalNormalizedPosition() const;
    void verticalNormalizedPosition(float value);
    float horizontalNormalizedPosition() const;
    void horizontalNormalizedPosition(float value);
    Vec2 velocity() const { return _velocity; }
    bool IsDragging() const { return _dragging; }

    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

protected:
    void OnFrame() override;

private:
    RectTransform* View() const;
    // How far the content lies past its ends (content units), per axis: 0 inside.
    Vec2 Overshoot(const Vec2& position) const;
    Vec2 Hidden() const;  // content size beyond the viewport, per axis (>= 0)
    void SetPosition(Vec2 position);

    bool _dragging = false;
    Vec2 _velocity{0.0f};
    Vec2 _pointerStart{0.0f};
    Vec2 _contentStart{0.0f};
    Vec2 _lastPosition{0.0f};
};

}  // namespace engine
