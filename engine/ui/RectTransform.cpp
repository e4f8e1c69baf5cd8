/*
 * Turns anchors, pivot, offsets and scale into rectangles in local, canvas and screen space.
 * Resolve works out size and pivot within the parent by recursing through GetRect up to a root;
 * CanvasPivot and CanvasScale accumulate those results down the chain, and the screen conversions
 * multiply by the root canvas's scale factor. ResolveFrom does the same sums for one level from a
 * parent result the caller already has. Nothing is cached, so a changed field shows in the next
 * query.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

// All four edges count as inside, so a point on the border shared by two rectangles is in both.
bool Contains(const Rect& r, const Vec2& p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

void RectTransform::Place(const Vec2& anchor, const Vec2& position, const Vec2& size, const Vec2& pivotAt) {
    anchorMin = anchorMax = anchor;
    pivot = pivotAt;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::Stretch(const Vec4& insets) {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    // Right and top insets are negated because offsets point right and up. Insets (10, 20, 30, 40)
    // with a centred pivot give `sizeDelta` (-40, -60) and `anchoredPosition` (-10, -10).
    SetOffsets(Vec2(insets.x, insets.y), Vec2(-insets.z, -insets.w));
}

Vec2 RectTransform::OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
Vec2 RectTransform::OffsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.0f) - pivot); }

// The position depends on the new size and the current pivot, so the size is set first; changing
// the pivot afterwards shifts the edges.
void RectTransform::SetOffsets(const Vec2& offsetMin, const Vec2& offsetMax) {
    sizeDelta = offsetMax - offsetMin;
    anchoredPosition = offsetMin + sizeDelta * pivot;
}

// Looks at the direct parent only: a parent without a RectTransform makes this element a root for
// layout.
RectTransform* RectTransform::ParentRect() const {
    SceneObject* parent = Object().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* root = nullptr;
    for (SceneObject* o = &Object(); o; o = o->Parent()) {
        // The walk goes on after a match, so the outermost canvas wins over nested ones.
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    }
    return root;
}

float RectTransform::PixelsPerUnit() const {
    Canvas* canvas = RootCanvas();
    return canvas ? canvas->scaleFactor : 1.0f;
}

void RectTransform::Resolve(Vec2& size, Vec2& pivotInParent) const {
    const Canvas* canvas = Object().GetComponent<Canvas>();
    RectTransform* parent = ParentRect();
    if ((canvas && canvas->IsRootCanvas()) || !parent) {
        // A root canvas covers the screen; its origin is the screen's lower-left corner.
        size = canvas ? canvas->CanvasSize() : sizeDelta;
        pivotInParent = size * pivot;
        return;
    }
    const Rect p = parent->GetRect();
    const Vec2 parentMin(p.x, p.y), parentSize(p.width, p.height);
    const Vec2 aMin = parentMin + anchorMin * parentSize;
    const Vec2 aMax = parentMin + anchorMax * parentSize;
    // In a parent 200 wide with a centred pivot, anchors 0 and 1 lie at -100 and 100. A
    // `sizeDelta` of -40 gives width 160, and an `anchoredPosition` of -10 puts the pivot at -10,
    // so the edges are at -90 and 70.
    size = (aMax - aMin) + sizeDelta;
    pivotInParent = aMin + (aMax - aMin) * pivot + anchoredPosition;
}

// Must stay in step with Resolve, CanvasPivot and CanvasScale, which answer the same questions by
// climbing.
RectTransform::Resolved RectTransform::ResolveFrom(const Resolved* parent) const {
    const Canvas* canvas = Object().GetComponent<Canvas>();
    Vec2 size, at;
    if (!parent || (canvas && canvas->IsRootCanvas())) {
        size = canvas ? canvas->CanvasSize() : sizeDelta;
        at = size * pivot;
        return Resolved{Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, at, scale};
    }
    const Rect& p = parent->local;
    const Vec2 parentMin(p.x, p.y), parentSize(p.width, p.height);
    const Vec2 aMin = parentMin + anchorMin * parentSize;
    const Vec2 aMax = parentMin + anchorMax * parentSize;
    size = (aMax - aMin) + sizeDelta;
    at = aMin + (aMax - aMin) * pivot + anchoredPosition;
    // The offset is in the parent's unscaled units, so it takes the parent's accumulated scale;
    // the element's own scale affects only what lies inside it.
    return Resolved{Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y},
                    parent->canvasPivot + at * parent->canvasScale, parent->canvasScale * scale};
}

Rect RectTransform::GetRect() const {
    Vec2 size, at;
    Resolve(size, at);
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Each level resolves its own ancestors again, so the cost grows faster than the depth of the
// tree.
Vec2 RectTransform::CanvasPivot() const {
    Vec2 size, at;
    Resolve(size, at);
    RectTransform* parent = ParentRect();
    const Canvas* canvas = Object().GetComponent<Canvas>();
    if (!parent || (canvas && canvas->IsRootCanvas())) return at;
    return parent->CanvasPivot() + at * parent->CanvasScale();
}

float RectTransform::CanvasScale() const {
    RectTransform* parent = ParentRect();
    const Canvas* canvas = Object().GetComponent<Canvas>();
    if (!parent || (canvas && canvas->IsRootCanvas())) return scale;
    return parent->CanvasScale() * scale;
}

Rect RectTransform::CanvasRect() const {
    const Rect local = GetRect();
    const Vec2 origin = CanvasPivot();
    const float s = CanvasScale();
    // The local rectangle is scaled about the pivot: a left edge at -80 with scale 0.5 and the
    // pivot at 300 lands at 260.
    return Rect{origin.x + local.x * s, origin.y + local.y * s, local.width * s, local.height * s};
}

Rect RectTransform::ScreenRect() const {
    const Rect r = CanvasRect();
    const float k = PixelsPerUnit();
    return Rect{r.x * k, r.y * k, r.width * k, r.height * k};
}

Vec2 RectTransform::LocalToScreen(const Vec2& local) const {
    return (CanvasPivot() + local * CanvasScale()) * PixelsPerUnit();
}

// Undoes LocalToScreen in reverse order; a zero scale cannot be inverted and gives the pivot, (0,
// 0).
Vec2 RectTransform::ScreenToLocal(const Vec2& screen) const {
    const float s = CanvasScale();
    const float k = PixelsPerUnit();
    if (s == 0.0f || k == 0.0f) return Vec2(0.0f);
    return (screen / k - CanvasPivot()) / s;
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vec2& screen, Vec2& local) {
    // On failure `local` is left untouched.
    if (rect.CanvasScale() == 0.0f) return false;
    local = rect.ScreenToLocal(screen);
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rect, const Vec2& screen) {
    return Contains(rect.ScreenRect(), screen);
}

}  // namespace engine
