/*
 * Lays a label out in pixels, caches the result and turns it into textured quads. Drawing,
 * measuring and link lookup all go through Layout, which parses and lays out again only when its
 * key changes. They share one cache slot, so a call with another size or scale replaces the
 * previous result, including what an earlier returned reference shows.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

const TextLayoutResult& Text::Layout(float pixelsPerUnit, float width, float height) const {
    static const TextLayoutResult kEmpty;
    const UiSystem* system = UiSystem::Find(GetRuntime());
    if (!system || !system->RegularFont() || !system->BoldFont()) return kEmpty;
    // Everything that shapes the result belongs in this key; a new setting left out of it would
    // keep showing the old layout. Colour counts too, because it is stored in each glyph.
    LayoutKey key{text, fontSize, pixelsPerUnit, width, height, lineSpacing, bold, wrap, richText,
                  align, verticalAlign, overflow, color, system->RegularFont()};
    if (_layoutKey && *_layoutKey == key) return _layout;
    TextLayoutSettings settings;
    settings.width = width;
    settings.height = height;
    settings.pixelsPerUnit = pixelsPerUnit;
    settings.align = align;
    settings.verticalAlign = verticalAlign;
    settings.wrap = wrap;
    settings.overflow = overflow;
    settings.lineSpacing = lineSpacing;
    const ParsedText parsed = ParseRichText(text, richText, fontSize, Vec4(color.r, color.g, color.b, color.a), bold);
    _layout = LayoutText(parsed, settings, *system->RegularFont(), *system->BoldFont());
    // Stored after the layout, so a throw while laying out leaves the old key with the old result.
    _layoutKey = std::move(key);
    return _layout;
}

void Text::Populate(UiMesh& mesh, const GraphicContext& context) {
    UiSystem* system = context.system;
    if (!system || !context.atlas || !system->RegularFont()) return;
    const Rect r = context.pixelRect;
    const TextLayoutResult& layout = Layout(context.pixelsPerUnit, r.width, r.height);
    // The rectangle's corner on a whole pixel, so every glyph lands on the pixel grid.
    const float ox = std::round(r.x), oy = std::round(r.y);
    for (const PlacedGlyph& g : layout.glyphs) {
        Font* font = g.bold ? system->BoldFont() : system->RegularFont();
        const Font::Glyph& glyph = font->GetGlyph(g.codepoint, g.pixelSize, *context.atlas);
        if (!glyph.region.valid) continue;
        // Only x is rounded here: LayoutText has already put the baseline, pen.y, on a whole
        // pixel.
        const float x = ox + std::round(g.pen.x) + static_cast<float>(glyph.offsetX);
        const float top = oy + g.pen.y + static_cast<float>(glyph.offsetY);
        const Rect quad{x, top - static_cast<float>(glyph.region.height), static_cast<float>(glyph.region.width),
                        static_cast<float>(glyph.region.height)};
        UiMesh::QuadStyle style;
        style.uv = glyph.region.uv;
        mesh.AddQuad(quad, Vec4(g.color.x, g.color.y, g.color.z, g.color.w * context.alpha), style);
    }
}

float Text::PreferredWidth() const {
    const RectTransform* rect = Object().GetComponent<RectTransform>();
    float k = rect ? rect->PixelsPerUnit() * rect->CanvasScale() : 1.0f;
    if (k <= 0.0f) k = 1.0f;
    // The huge box keeps wrapping and cutting from taking effect, though newlines still split the
    // text and the widest line counts. With k = 2, a line of 300 pixels returns 150 canvas units.
    return Layout(k, 1e9f, 1e9f).width / k;
}

std::optional<std::string> Text::FindLink(const Vec2& screen) const {
    const RectTransform* rect = Object().GetComponent<RectTransform>();
    if (!rect) return std::nullopt;
    const Rect r = rect->ScreenRect();
    const float ppu = rect->PixelsPerUnit() * rect->CanvasScale();
    const TextLayoutResult& layout = Layout(ppu, r.width, r.height);
    // The layout holds only link indices, so the text is parsed again for the ids. Colour and size
    // do not affect their order, hence the plain white.
    const ParsedText parsed = ParseRichText(text, richText, fontSize, Vec4(1.0f), bold);
    // Rounds the corner as Populate does, so the link areas line up with the drawn glyphs.
    const Vec2 p = screen - Vec2(std::round(r.x), std::round(r.y));
    for (const auto& [link, area] : layout.linkRects) {
        if (Contains(area, p) && link >= 0 && static_cast<size_t>(link) < parsed.links.size()) return parsed.links[static_cast<size_t>(link)];
    }
    return std::nullopt;
}

}  // namespace engine
