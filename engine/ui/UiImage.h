#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiAtlas.h"

namespace engine {

// Pixels for images, kept in the UI atlas once added. Rows top to bottom, RGBA.
struct Sprite {
    UiAtlas::Region region;
    int width = 0, height = 0;
    Vec4 border{0.0f};                      // 9-slice insets in sprite pixels: left, bottom, right, top
    float pixelsPerUnit = 100.0f;           // sprite pixels per canvas unit at reference size
    static std::shared_ptr<Sprite> FromPixels(UiAtlas& atlas, int width, int height, const std::vector<uint8_t>& rgba,
                                              const Vec4& border = Vec4(0.0f));
};

// A rectangle of colour: flat, a sprite (stretched or 9-sliced), or a rounded rectangle drawn
// from a distance field, with an optional border and soft shadow.
class UiImage : public CopyableComponent<UiImage, Graphic> {
public:
    enum class Type { Simple, Sliced };

    std::shared_ptr<Sprite> sprite;  // none: flat colour or rounded rectangle
    Type type = Type::Simple;
    float cornerRadius = 0.0f;  // canvas units; > 0 draws the distance-field shape
    float borderWidth = 0.0f;   // canvas units, inside the edge
    Color borderColor{0.0f, 0.0f, 0.0f, 0.0f};
    float shadowSize = 0.0f;    // canvas units of blur; > 0 draws a soft shadow under the shape
    Vec2 shadowOffset{0.0f, -2.0f};
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
    // A circle: the corner radius follows half the shorter side.
    bool circle = false;

    void Populate(UiMesh& mesh, const GraphicContext& context) override;
};

}  // namespace engine
