#pragma once

#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class UiAtlas;
class UiSystem;

// What a graphic needs to write its quads: where it is on screen and how it is faded.
struct GraphicContext {
    Rect pixelRect;             // the element's rectangle in screen pixels (y up)
    float pixelsPerUnit = 1.0f;  // screen pixels per local unit (canvas scale times element scales)
    float alpha = 1.0f;          // product of the canvas groups above
    UiAtlas* atlas = nullptr;
    UiSystem* system = nullptr;
    Vec4 Tint(const Color& c) const { return Vec4(c.r, c.g, c.b, c.a * alpha); }
};

// Something drawn in a UI element's rectangle. Graphics draw in hierarchy order (a child over its
// parent) and, when `raycastTarget` is set, are what pointer events hit.
class Graphic : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    uint8_t LoopHooks() const override { return 0; }
    virtual void Populate(UiMesh& mesh, const GraphicContext& context) = 0;
};

// A graphic that draws nothing and still takes pointers (a touch area).
class EmptyGraphic : public CopyableComponent<EmptyGraphic, Graphic> {
public:
    void Populate(UiMesh&, const GraphicContext&) override {}
};

}  // namespace engine
