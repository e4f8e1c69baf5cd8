#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// Lines up the active children with a rectangle one after another, horizontally (left to right)
// or vertically (top to bottom), with padding and spacing. On the other axis a child keeps its
// own size and is aligned, or is stretched to fill with `controlChildCrossSize`. With
// `fitContent`, the group's own size along its axis becomes what the children need (a scroll
// view's content).
class LayoutGroup : public CopyableComponent<LayoutGroup> {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Align { Start, Center, End };

    Axis axis = Axis::Vertical;
    Vec4 padding{0.0f};  // left, bottom, right, top
    float spacing = 0.0f;
    Align childAlignment = Align::Start;
    bool controlChildCrossSize = false;
    bool fitContent = false;

    uint8_t LoopHooks() const override { return 0; }
    // Places the children now (the UI runs it before every layout use).
    void Arrange();
};

}  // namespace engine
