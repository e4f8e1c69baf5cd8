#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine {

// How a quad's fragments are shaded.
enum class UiShade : uint8_t {
    Texture = 0,      // atlas texel times colour (glyphs, icons, images, flat colour)
    RoundedRect = 1,  // distance-field rounded rectangle with an optional border
    Shadow = 2,       // soft shadow of a rounded rectangle
};

// One vertex of the UI mesh; positions in screen pixels with y up.
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Vec4 color;
    Vec2 local;        // offset from the shape's centre (px)
    Vec2 halfSize;     // the shape's half size (px)
    Vec4 shape;        // corner radius, border width, shadow softness (px), shade
    Vec4 borderColor;
    Vec4 clip;         // x0, y0, x1, y1 (px): fragments outside are dropped
    Vec4 cut;          // x0, y0, x1, y1 (px): fragments inside are dropped (empty: x1 < x0)
    float cutRadius;   // rounding of the cut (px)
};

// What the graphics of a canvas write into: quads in draw order, each with its clip and cut.
class UiMesh {
public:
    struct QuadStyle {
        UiShade shade = UiShade::Texture;
        Vec4 uv{0.0f};  // u0, v0 (top), u1, v1 (bottom)
        float radius = 0.0f;
        float border = 0.0f;
        float softness = 0.0f;
        Vec4 borderColor{0.0f};
    };

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Axis-aligned quad covering `pixels`.
    void AddQuad(const Rect& pixels, const Vec4& color, const QuadStyle& style);
    size_t QuadCount() const { return indices.size() / 6; }

    // The clip and cut every following quad carries.
    Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
    Vec4 cut{0.0f, 0.0f, -1.0f, -1.0f};
    float cutRadius = 0.0f;

    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
};

inline Vec4 ToVec4(const struct Color& c) { return Vec4(c.r, c.g, c.b, c.a); }

}  // namespace engine
