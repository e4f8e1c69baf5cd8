/*
 * Places a group's children in one pass: it collects the active ones, sums their sizes, optionally
 * resizes the group, then walks a cursor along the axis and rewrites each child's anchors, size
 * and position. Pivots are kept.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void LayoutGroup::Arrange() {
    RectTransform* self = Object().GetComponent<RectTransform>();
    if (!self) return;
    const bool vertical = axis == Axis::Vertical;
    std::vector<RectTransform*> children;
    for (SceneObject* child : Object().Children()) {
        if (!child->ActiveSelf()) continue;
        if (RectTransform* r = child->GetComponent<RectTransform>()) children.push_back(r);
    }
    // Heights 30 and 50 with spacing 10 and padding 5 at both ends need 5 + 30 + 10 + 50 + 5 =
    // 100.
    float extent = vertical ? padding.w : padding.x;
    for (size_t i = 0; i < children.size(); ++i) extent += (vertical ? children[i]->sizeDelta.y : children[i]->sizeDelta.x) + (i > 0 ? spacing : 0.0f);
    extent += vertical ? padding.y : padding.z;
    if (fitContent) {
        if (vertical) self->sizeDelta.y = extent;
        else self->sizeDelta.x = extent;
    }
    // Read after the resize above, so that the children are laid out in the new size.
    const Rect r = self->GetRect();
    const float crossStart = vertical ? r.x + padding.x : r.y + padding.y;
    const float crossSize = vertical ? r.width - padding.x - padding.z : r.height - padding.y - padding.w;
    // With y up, a vertical group starts at its top edge and the cursor decreases.
    float cursor = vertical ? r.y + r.height - padding.w : r.x + padding.x;
    const float align = childAlignment == Align::Start ? 0.0f : childAlignment == Align::Center ? 0.5f : 1.0f;
    for (RectTransform* child : children) {
        Vec2 size = child->sizeDelta;
        // A reference into the local `size`, so stretching it reaches the child only when `size`
        // is stored below.
        float& cross = vertical ? size.x : size.y;
        if (controlChildCrossSize) cross = crossSize;
        // Children are placed by their own pivot in the group's local frame, anchored at its pivot.
        Vec2 min;
        if (vertical) {
            min = Vec2(crossStart + (crossSize - size.x) * (childAlignment == Align::Start ? 0.0f : align), cursor - size.y);
            cursor -= size.y + spacing;
        } else {
            // Horizontal groups line up from the top on the cross axis when aligned to the start.
            min = Vec2(cursor, crossStart + (crossSize - size.y) * (1.0f - align));
            cursor += size.x + spacing;
        }
        // The group's pivot is the origin of its local frame, so with both anchors there
        // `sizeDelta` is the child's full size and `anchoredPosition` is a plain local coordinate.
        const Vec2 anchor = self->pivot;
        child->anchorMin = child->anchorMax = anchor;
        child->sizeDelta = size;
        child->anchoredPosition = min + size * child->pivot;
    }
}

}  // namespace engine
