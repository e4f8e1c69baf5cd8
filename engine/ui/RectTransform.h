#pragma once

#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas;

// The rectangle of a UI element, placed in its parent's rectangle:
//   - the anchors (fractions of the parent's size) give a reference area in the parent;
//   - the element's size is the anchors' span times the parent's size plus `sizeDelta`;
//   - its pivot (a fraction of its own size) sits at the anchor reference point (the anchors'
//     area interpolated by the pivot) plus `anchoredPosition`;
//   - `scale` scales the element and its children about the pivot.
// Units are canvas units (y up, origin at the root canvas's lower-left corner); screen positions
// are pixels with y up. Local coordinates are relative to the element's pivot, unscaled.
class RectTransform : public CopyableComponent<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    float scale = 1.0f;

    uint8_t LoopHooks() const override { return 0; }

    // Anchored at one point of the parent (anchorMin = anchorMax = anchor).
    void Place(const Vec2& anchor, const Vec2& position, const Vec2& size, const Vec2& pivotAt = {0.5f, 0.5f});
    // Fills the parent, inset by `insets` (left, bottom, right, top).
    void Stretch(const Vec4& insets = Vec4(0.0f));
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsets(const Vec2& offsetMin, const Vec2& offsetMax);

    // The rectangle in local coordinates (its origin is the pivot).
    Rect GetRect() const;
    float Width() const { return GetRect().width; }
    float Height() const { return GetRect().height; }
    // Where the pivot is and how much the element is scaled, in the root canvas's units.
    Vec2 CanvasPivot() const;
    float CanvasScale() const;
    Rect CanvasRect() const;
    // The same in screen pixels (y up).
    Rect ScreenRect() const;
    Vec2 LocalToScreen(const Vec2& local) const;
    Vec2 ScreenToLocal(const Vec2& screen) const;

    // The parent's rectangle component; null at a root.
    RectTransform* ParentRect() const;
    // The root canvas above (or on) this element; null outside any canvas.
    Canvas* RootCanvas() const;
    // Canvas units to pixels of the root canvas (its scale factor); 1 outside a canvas.
    float PixelsPerUnit() const;

    // Where the element lies, worked out from its parent's: the UI's per-frame walk resolves each
    // element once this way instead of climbing to the root for every question.
    struct Resolved {
        Rect local;         // the rectangle relative to its pivot (unscaled)
        Vec2 canvasPivot;   // the pivot in root canvas units
        float canvasScale;  // the product of the scales down to here
    };
    // `parent` is the parent's result; null at a root.
    Resolved ResolveFrom(const Resolved* parent) const;

    // Converts a screen position into the rectangle's local coordinates (no camera: overlay canvases).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vec2& screen, Vec2& local);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vec2& screen);

private:
    // Size of the rectangle and where its pivot lies in the parent's local frame.
    void Resolve(Vec2& size, Vec2& pivotInParent) const;
};

bool Contains(const Rect& r, const Vec2& p);

}  // namespace engine
