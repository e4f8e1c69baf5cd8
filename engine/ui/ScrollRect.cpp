#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Past an end, the content follows the finger less and less: the classic rubber band,
// offset = (1 - 1 / (|over| * 0.55 / view + 1)) * view.
float Rubber(float over, float view) {
    if (view <= 0.0f) return 0.0f;
    return (1.0f - 1.0f / (std::abs(over) * 0.55f / view + 1.0f)) * view * (over < 0.0f ? -1.0f : 1.0f);
}
}  // namespace

RectTransform* ScrollRect::View() const { return viewport ? viewport : Object().GetComponent<RectTransform>(); }

// Content is expected anchored at the viewport's top-left with its pivot there: x = 0, y = 0
// show the top-left; x goes negative and y positive as it scrolls.
Vec2 ScrollRect::Hidden() const {
    const RectTransform* view = View();
    if (!content || !view) return Vec2(0.0f);
    const Rect v = view->GetRect();
    const Rect c = content->GetRect();
    return Vec2(std::max(0.0f, c.width - v.width), std::max(0.0f, c.height - v.height));
}

Vec2 ScrollRect::Overshoot(const Vec2& p) const {
    const Vec2 hidden = Hidden();
    Vec2 over(0.0f);
    if (horizontal) over.x = p.x > 0.0f ? p.x : p.x < -hidden.x ? p.x + hidden.x : 0.0f;
    if (vertical) over.y = p.y < 0.0f ? p.y : p.y > hidden.y ? p.y - hidden.y : 0.0f;
    return over;
}

float ScrollRect::verticalNormalizedPosition() const {
    const Vec2 hidden = Hidden();
    if (!content || hidden.y <= 0.0f) return 0.0f;
    return 1.0f - content->anchoredPosition.y / hidden.y;
}

void ScrollRect::verticalNormalizedPosition(float value) {
    if (!content) return;
    const Vec2 hidden = Hidden();
    SetPosition(Vec2(content->anchoredPosition.x, (1.0f - value) * hidden.y));
}

float ScrollRect::horizontalNormalizedPosition() const {
    const Vec2 hidden = Hidden();
    if (!content || hidden.x <= 0.0f) return 0.0f;
    return -content->anchoredPosition.x / hidden.x;
}

void ScrollRect::horizontalNormalizedPosition(float value) {
    if (!content) return;
    SetPosition(Vec2(-value * Hidden().x, content->anchoredPosition.y));
}

void ScrollRect::SetPosition(Vec2 position) {
    if (!horizontal) position.x = content->anchoredPosition.x;
    if (!vertical) position.y = content->anchoredPosition.y;
    if (position == content->anchoredPosition) return;
    content->anchoredPosition = position;
    onValueChanged.Invoke(Vec2(horizontalNormalizedPosition(), verticalNormalizedPosition()));
}

void ScrollRect::OnPointerDown(PointerEventData&) { _velocity = Vec2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!content) return;
    _dragging = true;
    _velocity = Vec2(0.0f);
    // From where the finger went down, so the content moves by the whole drag, threshold included.
    _pointerStart = View()->ScreenToLocal(data.pressPosition);
    _contentStart = content->anchoredPosition;
    _lastPosition = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!_dragging || !content) return;
    const Vec2 pointer = View()->ScreenToLocal(data.position);
    Vec2 position = _contentStart + (pointer - _pointerStart);
    const Vec2 over = Overshoot(position);
    const Rect v = View()->GetRect();
    position.x -= over.x - Rubber(over.x, v.width);
    position.y -= over.y - Rubber(over.y, v.height);
    SetPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!content) return;
    Vec2 steps = data.scrollDelta;
    if (!vertical && horizontal && steps.x == 0.0f) steps.x = -steps.y;
    Vec2 position = content->anchoredPosition + Vec2(-steps.x, -steps.y) * scrollSensitivity;
    // The wheel stops at the ends instead of stretching.
    position -= Overshoot(position);
    _velocity = Vec2(0.0f);
    SetPosition(position);
}

void ScrollRect::OnFrame() {
    if (!content) return;
    const float dt = GetTime().UnscaledDeltaTime();
    if (dt <= 0.0f) return;
    Vec2 position = content->anchoredPosition;
    if (_dragging) {
        // The throw's speed: the recent drag velocity, smoothed over a few frames.
        const Vec2 frameVelocity = (position - _lastPosition) / dt;
        _velocity = glm::mix(_velocity, frameVelocity, std::min(1.0f, dt * 10.0f));
        _lastPosition = position;
        return;
    }
    const Vec2 over = Overshoot(position);
    for (int axis = 0; axis < 2; ++axis) {
        if (over[axis] != 0.0f) {
            // Elastic end: a critically damped spring back to the end, about `elasticity` long.
            const float omega = 2.0f / std::max(elasticity, 1e-3f);
            const float x = over[axis];
            const float v = _velocity[axis];
            const float e = std::exp(-omega * dt);
            const float next = (x + (v + omega * x) * dt) * e;
            _velocity[axis] = (v - omega * (v + omega * x) * dt) * e;
            position[axis] += next - x;
            if (std::abs(next) < 0.01f) {
                position[axis] -= next;
                _velocity[axis] = 0.0f;
            }
        } else if (inertia) {
            _velocity[axis] *= std::pow(decelerationRate, dt);
            if (std::abs(_velocity[axis]) < 1.0f) _velocity[axis] = 0.0f;
            position[axis] += _velocity[axis] * dt;
        } else {
            _velocity[axis] = 0.0f;
        }
    }
    if (position != content->anchoredPosition) SetPosition(position);
}

}  // namespace engine
