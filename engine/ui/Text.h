#pragma once

#include <optional>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

// A text label in the UI font, rasterised at the screen's real pixel density. With `richText`,
// <b>, <color=#RRGGBB>, <size=N> and <link="id"> tags style parts of it.
class Text : public CopyableComponent<Text, Graphic> {
public:
    std::string text;
    float fontSize = 16.0f;  // canvas units
    bool bold = false;
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
    bool wrap = false;
    TextOverflow overflow = TextOverflow::Overflow;
    bool richText = true;
    float lineSpacing = 1.0f;

    Text() { raycastTarget = false; }

    void Populate(UiMesh& mesh, const GraphicContext& context) override;
    // Width the text needs on one line, in canvas units (0 without a font).
    float PreferredWidth() const;
    // The link under a screen position; none when there is no link there.
    std::optional<std::string> FindLink(const Vec2& screen) const;
    // The layout as last drawn or measured, in pixels from the rectangle's lower-left corner.
    const TextLayoutResult& Layout(float pixelsPerUnit, float width, float height) const;

private:
    // The last layout and what it was made from: labels rarely change, so most frames reuse it.
    struct LayoutKey {
        std::string text;
        float fontSize, pixelsPerUnit, width, height, lineSpacing;
        bool bold, wrap, richText;
        TextAlign align;
        TextVerticalAlign verticalAlign;
        TextOverflow overflow;
        Color color;
        const void* font;
        bool operator==(const LayoutKey&) const = default;
    };
    mutable std::optional<LayoutKey> _layoutKey;
    mutable TextLayoutResult _layout;
};

}  // namespace engine
