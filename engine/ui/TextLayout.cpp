/*
 * Turns a tagged UTF-8 string into glyphs placed in a pixel box. ParseRichText decodes the text
 * and gives each character its full style, so LayoutText deals only with a flat array. LayoutText
 * then breaks lines, measures their heights, cuts what does not fit and places the rest from the
 * top down, with y growing upwards. Lines are index ranges into that array, and the later steps
 * rely on the widths summed while breaking.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/ui/Font.h"

namespace engine {

namespace {

constexpr char32_t kEllipsis = 0x2026;

// Decodes without failing: a byte that starts no complete, well-formed sequence becomes U+FFFD and
// decoding resumes at the next byte.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes, with -1 for a byte that
        // cannot start a sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits, to which each continuation byte adds six. E2 80 A6
        // starts as 2, becomes 0x80 and ends as 0x2026, the ellipsis.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

bool ParseColor(std::string_view hex, Vec4& color) {
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Alpha starts at 1 and keeps that value when only six digits are given. "#FF8000" gives 1,
    // 128 / 255 = 0.502, 0 and 1.
    float v[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < hex.size() / 2; ++k) {
        char* end = nullptr;
        const std::string part(hex.substr(k * 2, 2));
        const long n = std::strtol(part.c_str(), &end, 16);
        if (end != part.c_str() + 2) return false;
        v[k] = static_cast<float>(n) / 255.0f;
    }
    color = Vec4(v[0], v[1], v[2], v[3]);
    return true;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

ParsedText ParseRichText(std::string_view text, bool rich, float size, const Vec4& color, bool bold) {
    ParsedText out;
    // Each style has its own stack whose first entry is the default. Closing tags pop only above
    // that entry, so back() stays valid, and tags of different kinds may overlap without being
    // nested.
    std::vector<bool> bolds{bold};
    std::vector<Vec4> colors{color};
    std::vector<float> sizes{size};
    std::vector<int> links{-1};
    const std::u32string chars = DecodeUtf8(text);
    for (size_t i = 0; i < chars.size(); ++i) {
        if (rich && chars[i] == U'<') {
            const size_t close = chars.find(U'>', i);
            if (close != std::u32string::npos) {
                std::string tag;
                for (size_t k = i + 1; k < close; ++k) tag.push_back(chars[k] < 0x80 ? static_cast<char>(chars[k]) : '?');
                const size_t eq = tag.find('=');
                const std::string name = tag.substr(0, eq);
                const std::string_view value = eq == std::string::npos ? std::string_view{} : Unquote(std::string_view(tag).substr(eq + 1));
                bool known = true;
                Vec4 c;
                if (name == "b" && eq == std::string::npos) {
                    bolds.push_back(true);
                } else if (name == "/b" && bolds.size() > 1) {
                    bolds.pop_back();
                } else if (name == "color" && ParseColor(value, c)) {
                    colors.push_back(c);
                } else if (name == "/color" && colors.size() > 1) {
                    colors.pop_back();
                } else if (name == "size" && !value.empty() && std::atof(std::string(value).c_str()) > 0.0) {
                    sizes.push_back(static_cast<float>(std::atof(std::string(value).c_str())));
                } else if (name == "/size" && sizes.size() > 1) {
                    sizes.pop_back();
                } else if (name == "link" && !value.empty()) {
                    // The index is taken before the id is appended, so it points at the new entry.
                    // Two links with the same id still get separate indices.
                    links.push_back(static_cast<int>(out.links.size()));
                    out.links.emplace_back(value);
                } else if (name == "/link" && links.size() > 1) {
                    links.pop_back();
                } else {
                    // Only the '<' is then emitted as text, and scanning goes on right behind it.
                    // In "<3 <b>x</b>" the first '<' reads up to the first '>' as the tag "3 <b",
                    // which is unknown, yet the real <b> is still found afterwards.
                    known = false;
                }
                if (known) {
                    i = close;
                    continue;
                }
            }
        }
        out.chars.push_back(StyledChar{chars[i], bolds.back(), sizes.back(), colors.back(), links.back()});
    }
    return out;
}

TextLayoutResult LayoutText(const ParsedText& text, const TextLayoutSettings& s, const Font& regular, const Font& bold) {
    struct Line {
        size_t begin = 0, end = 0;  // chars [begin, end)
        float width = 0.0f;
        float ascent = 0.0f, height = 0.0f;
        bool ellipsis = false;
    };
    const auto& chars = text.chars;
    auto font = [&](const StyledChar& c) -> const Font& { return c.bold ? bold : regular; };
    auto px = [&](const StyledChar& c) { return c.size * s.pixelsPerUnit; };
    auto advance = [&](size_t i) {
        float a = font(chars[i]).Advance(chars[i].codepoint, px(chars[i]));
        // Kerning applies only between neighbours of the same weight and size. The result depends
        // on the index alone, so trimming can subtract exactly what breaking added.
        if (i > 0 && chars[i - 1].bold == chars[i].bold && chars[i - 1].size == chars[i].size) {
            a += font(chars[i]).Kerning(chars[i - 1].codepoint, chars[i].codepoint, px(chars[i]));
        }
        return a;
    };

    // Break into lines.
    std::vector<Line> lines;
    Line line;
    size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0.0f;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].codepoint == U'\n') {
            line.end = i;
            lines.push_back(line);
            line = Line{i + 1, i + 1};
            lastSpace = SIZE_MAX;
            continue;
        }
        const float a = advance(i);
        // A space never starts a new line; it may hang past the edge instead. The test on
        // line.begin puts at least one character on each line, so a box narrower than a glyph
        // cannot loop or make empty lines.
        if (s.wrap && line.width + a > s.width && i > line.begin && chars[i].codepoint != U' ') {
            if (lastSpace != SIZE_MAX && lastSpace > line.begin) {
                // Breaks at the last space, which belongs to neither line. In a box 100 wide with
                // letters of 20 and spaces of 10, "aaa bbb" overflows at the second b: the first
                // line ends with width 60, and the new one starts with the first b, width 20.
                line.end = lastSpace;
                line.width = widthAtSpace;
                lines.push_back(line);
                line = Line{lastSpace + 1, lastSpace + 1};
                line.width = 0.0f;
                for (size_t k = line.begin; k < i; ++k) line.width += advance(k);
            } else {
                // With no usable space, the word itself is split before this character.
                line.end = i;
                lines.push_back(line);
                line = Line{i, i};
            }
            lastSpace = SIZE_MAX;
        }
        if (chars[i].codepoint == U' ') {
            lastSpace = i;
            widthAtSpace = line.width;
        }
        line.width += a;
        line.end = i + 1;
    }
    // Pushed even when empty, so there is at least one line and the back() call below is valid.
    lines.push_back(line);

    // Line heights from the largest size on each line (the box's default size for empty lines).
    const float fallbackPx = chars.empty() ? 0.0f : px(chars.front());
    for (Line& l : lines) {
        float size = 0.0f;
        for (size_t i = l.begin; i < l.end; ++i) size = std::max(size, px(chars[i]));
        if (size == 0.0f) size = fallbackPx;
        // Bold text uses the regular font's metrics too, so weight does not change line spacing.
        const Font::Metrics m = regular.GetMetrics(size);
        l.ascent = m.ascent;
        l.height = (m.ascent - m.descent + m.lineGap) * s.lineSpacing;
    }

    TextLayoutResult result;
    // Cut at the box's height; an ellipsis ends the last line kept.
    if (s.overflow != TextOverflow::Overflow && s.height > 0.0f) {
        float total = 0.0f;
        // The first line is kept even if it is taller than the box. The half pixel absorbs
        // rounding in the heights.
        size_t keep = 0;
        while (keep < lines.size() && (keep == 0 || total + lines[keep].height <= s.height + 0.5f)) total += lines[keep++].height;
        if (keep < lines.size()) {
            lines.resize(keep);
            result.truncated = true;
            if (s.overflow == TextOverflow::Ellipsis) lines.back().ellipsis = true;
        }
    }
    if (s.overflow == TextOverflow::Ellipsis && s.width > 0.0f) {
        for (Line& l : lines) {
            if (l.width > s.width + 0.5f) l.ellipsis = true;
        }
    }
    for (Line& l : lines) {
        if (!l.ellipsis || l.begin == l.end) continue;
        const StyledChar& last = chars[l.end - 1];
        // Characters are dropped from the end until the dots fit, then trailing spaces, so the
        // dots follow a visible character. A line of 120 in a box of 100 with dots of 12 must
        // shrink to 88 or less.
        const float dots = font(last).Advance(kEllipsis, px(last));
        while (l.end > l.begin && l.width + dots > s.width) l.width -= advance(--l.end);
        while (l.end > l.begin && chars[l.end - 1].codepoint == U' ') l.width -= advance(--l.end);
        l.width += dots;
        result.truncated = true;
    }

    float total = 0.0f;
    for (const Line& l : lines) total += l.height;
    result.height = total;
    result.lineCount = static_cast<int>(lines.size());
    // The upper edge of the first line, measured from the box's bottom. For a box of 100 and lines
    // totalling 40 this is 100, 70 or 40 for top, middle and bottom.
    float top = s.verticalAlign == TextVerticalAlign::Top      ? s.height
                : s.verticalAlign == TextVerticalAlign::Middle ? (s.height + total) * 0.5f
                                                               : total;
    for (const Line& l : lines) {
        result.width = std::max(result.width, l.width);
        // Whole-pixel baselines keep the glyphs' rows where the rasteriser put them.
        const float baseline = std::round(top - l.ascent);
        float x = s.align == TextAlign::Left ? 0.0f : s.align == TextAlign::Center ? (s.width - l.width) * 0.5f : s.width - l.width;
        const float lineBottom = top - l.height;
        for (size_t i = l.begin; i < l.end; ++i) {
            const float a = advance(i);
            result.glyphs.push_back(PlacedGlyph{chars[i].codepoint, chars[i].bold, px(chars[i]), Vec2(x, baseline), a,
                                                chars[i].color, chars[i].link});
            if (chars[i].link >= 0) {
                auto& rects = result.linkRects;
                // Grows the previous area while the same link continues on the same line. A link
                // that wraps gets one area per line, told apart by the line's bottom edge.
                if (!rects.empty() && rects.back().first == chars[i].link &&
                    std::abs(rects.back().second.y - lineBottom) < 0.01f) {
                    rects.back().second.width = x + a - rects.back().second.x;
                } else {
                    rects.push_back({chars[i].link, Rect{x, lineBottom, a, l.height}});
                }
            }
            x += a;
        }
        if (l.ellipsis && l.end > 0) {
            const StyledChar& last = chars[l.end - 1];
            result.glyphs.push_back(PlacedGlyph{kEllipsis, last.bold, px(last), Vec2(x, baseline),
                                                font(last).Advance(kEllipsis, px(last)), last.color, last.link});
        }
        top -= l.height;
    }
    return result;
}

}  // namespace engine
