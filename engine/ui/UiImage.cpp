/*
 * Turns an image into quads of the UI mesh: a stretched or 9-sliced sprite, or else a plain or
 * rounded shape with an optional shadow. FromPixels places pixels in the atlas and keeps their
 * region, and Populate takes the sprite path when that region is valid. Canvas units become screen
 * pixels through the context's pixelsPerUnit.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::FromPixels(UiAtlas& atlas, int width, int height, const std::vector<uint8_t>& rgba,
                                           const Vec4& border) {
    auto sprite = std::make_shared<Sprite>();
    sprite->width = width;
    sprite->height = height;
    sprite->border = border;
    // A buffer that is too short is not added, and the sprite comes back with its default region:
    // 2 by 2 pixels need 16 bytes. The cast comes first so the product is not computed in int.
    if (rgba.size() >= static_cast<size_t>(width) * height * 4) sprite->region = atlas.Add(width, height, rgba.data(), false);
    return sprite;
}

namespace {

void AddSliced(UiMesh& mesh, const Rect& r, const Vec4& color, const Sprite& sprite, float pixelsPerSpritePixel) {
    // Columns and rows of the 9 patches: screen x edges and the matching u edges.
    const Vec4 uv = sprite.region.uv;
    const float du = (uv.z - uv.x) / static_cast<float>(sprite.width);
    const float dv = (uv.w - uv.y) / static_cast<float>(sprite.height);
    float left = sprite.border.x * pixelsPerSpritePixel, right = sprite.border.z * pixelsPerSpritePixel;
    float bottom = sprite.border.y * pixelsPerSpritePixel, top = sprite.border.w * pixelsPerSpritePixel;
    // A rectangle smaller than its borders shrinks them in proportion.
    if (left + right > r.width) {
        // Borders of 20 and 20 in a width of 30 give k = 0.75, so 15 each. The middle column then
        // has no width and AddQuad drops it.
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    // The u edges keep the full border in sprite pixels even when the screen border was shrunk, so
    // corners are scaled down and not cropped.
    const float us[4] = {uv.x, uv.x + sprite.border.x * du, uv.z - sprite.border.z * du, uv.z};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    // v runs down the atlas page: the bottom row of the rectangle is the sprite's last rows.
    const float vs[4] = {uv.w, uv.w - sprite.border.y * dv, uv.y + sprite.border.w * dv, uv.y};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            UiMesh::QuadStyle style;
            // vs[row + 1] is the upper edge of the patch, and QuadStyle wants the top v before the
            // bottom one.
            style.uv = Vec4(us[col], vs[row + 1], us[col + 1], vs[row]);
            mesh.AddQuad(Rect{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]}, color, style);
        }
    }
}

}  // namespace

void UiImage::Populate(UiMesh& mesh, const GraphicContext& context) {
    const Rect r = context.pixelRect;
    const float k = context.pixelsPerUnit;
    const Vec4 tint = context.Tint(color);
    if (sprite && sprite->region.valid) {
        if (type == Type::Sliced) {
            // A border is sized by the sprite's density: with k = 2 and 200 pixels per unit, one
            // sprite pixel covers one screen pixel.
            AddSliced(mesh, r, tint, *sprite, k * 100.0f / sprite->pixelsPerUnit);
        } else {
            UiMesh::QuadStyle style;
            style.uv = sprite->region.uv;
            mesh.AddQuad(r, tint, style);
        }
        return;
    }
    // The flat shape is still multiplied by an atlas texel, so it samples a white one to keep its
    // colour.
    const Vec2 white = context.atlas ? context.atlas->WhiteUv() : Vec2(0.0f);
    // A circle element of 80 by 40 gets radius 20, which makes a pill.
    const float radius = circle ? std::min(r.width, r.height) * 0.5f : cornerRadius * k;
    if (shadowSize > 0.0f && shadowColor.a > 0.0f) {
        const float soft = shadowSize * k;
        UiMesh::QuadStyle style;
        style.shade = UiShade::Shadow;
        style.radius = radius;
        style.softness = soft;
        // The quad grows by the blur so the fade has room; the shape inside keeps the element's size.
        const Rect grown{r.x + shadowOffset.x * k - soft, r.y + shadowOffset.y * k - soft, r.width + 2 * soft,
                         r.height + 2 * soft};
        // Added before the shape so it lies underneath. An element 100 wide with a blur of 8 gives
        // a quad 116 wide, and AddQuad takes the 8 off each side again for the shape.
        mesh.AddQuad(grown, context.Tint(shadowColor), style);
    }
    UiMesh::QuadStyle style;
    style.uv = Vec4(white, white);
    if (radius > 0.0f || borderWidth > 0.0f) {
        style.shade = UiShade::RoundedRect;
        style.radius = radius;
        style.border = borderWidth * k;
        style.borderColor = context.Tint(borderColor);
    }
    // AddQuad drops a quad whose fill alpha is zero, and the border goes with it.
    mesh.AddQuad(r, tint, style);
}

}  // namespace engine
