#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine {

class Font;

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };
enum class TextOverflow { Overflow, Truncate, Ellipsis };

// One character with the style rich-text tags gave it.
struct StyledChar {
    char32_t codepoint = 0;
    bool bold = false;
    float size = 0.0f;  // canvas units
    Vec4 color{1.0f};
    int link = -1;      // index into the parsed link ids
};

struct ParsedText {
    std::vector<StyledChar> chars;
    std::vector<std::string> links;  // link ids in order of appearance
};

// Reads UTF-8 text; with `rich`, the tags <b>, <color=#RRGGBB[AA]>, <size=N> and <link="id">
// (each closed by </b>, </color>, </size>, </link>) style what they enclose. A tag it does not
// know is kept as text.
ParsedText ParseRichText(std::string_view text, bool rich, float size, const Vec4& color, bool bold);

struct TextLayoutSettings {
    float width = 0.0f, height = 0.0f;  // the box, pixels
    float pixelsPerUnit = 1.0f;
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    bool wrap = false;
    TextOverflow overflow = TextOverflow::Overflow;
    float lineSpacing = 1.0f;
};

struct PlacedGlyph {
    char32_t codepoint = 0;
    bool bold = false;
    float pixelSize = 0.0f;
    Vec2 pen{0.0f};  // baseline origin, pixels from the box's lower-left corner
    float advance = 0.0f;
    Vec4 color{1.0f};
    int link = -1;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    std::vector<std::pair<int, Rect>> linkRects;  // link index, its area (pixels from the box's lower-left)
    float width = 0.0f;   // widest line (px)
    float height = 0.0f;  // all lines (px)
    int lineCount = 0;
    bool truncated = false;
};

// Lays styled text out in a box in pixels: lines broken at newlines and (when wrapping) between
// words, cut at the box's height, ended with an ellipsis when asked.
TextLayoutResult LayoutText(const ParsedText& text, const TextLayoutSettings& settings, const Font& regular,
                            const Font& bold);

}  // namespace engine
