#include "engine/ui/UiMesh.h"

namespace engine {

void UiMesh::AddQuad(const Rect& r, const Vec4& color, const QuadStyle& style) {
    if (r.width <= 0.0f || r.height <= 0.0f || color.w <= 0.0f) return;
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const Vec2 half(r.width * 0.5f, r.height * 0.5f);
    const Vec4 shape(style.radius, style.border, style.softness, static_cast<float>(style.shade));
    // Corners: lower-left, lower-right, upper-right, upper-left; v0 is the top of the region.
    const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const Vec2 uvs[4] = {{style.uv.x, style.uv.w}, {style.uv.z, style.uv.w}, {style.uv.z, style.uv.y}, {style.uv.x, style.uv.y}};
    const Vec2 locals[4] = {-half, {half.x, -half.y}, half, {-half.x, half.y}};
    // A shadow's quad is grown by its blur around the shape it is the shadow of.
    const Vec2 shapeHalf = style.shade == UiShade::Shadow ? half - Vec2(style.softness) : half;
    for (int i = 0; i < 4; ++i) {
        vertices.push_back(UiVertex{corners[i], uvs[i], color, locals[i], shapeHalf, shape, style.borderColor, clip, cut, cutRadius});
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

}  // namespace engine
