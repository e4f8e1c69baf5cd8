#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/UiAtlas.h"

namespace engine {

// A TrueType / OpenType font rasterised on demand into the UI atlas at the exact pixel size it is
// drawn at, so text is sharp at every screen density.
class Font {
public:
    struct Glyph {
        UiAtlas::Region region;  // invalid for blank glyphs (space)
        float advance = 0.0f;    // pen advance (px)
        int offsetX = 0;         // bitmap's left edge from the pen (px)
        int offsetY = 0;         // bitmap's top edge above the baseline (px, y up)
    };
    struct Metrics {
        float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;  // px; descent is negative
    };

    // Null (and a warning naming the file) when the data is not a font stb can read.
    static std::unique_ptr<Font> FromData(std::string name, std::string data);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return _name; }
    Metrics GetMetrics(float pixelSize) const;
    // The glyph of a code point at a pixel size, rasterised into `atlas` the first time.
    const Glyph& GetGlyph(char32_t codepoint, float pixelSize, UiAtlas& atlas);
    // Pen advance without rasterising (px).
    float Advance(char32_t codepoint, float pixelSize) const;
    float Kerning(char32_t left, char32_t right, float pixelSize) const;
    bool HasGlyph(char32_t codepoint) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _name;
    std::string _data;
    std::unordered_map<uint64_t, Glyph> _glyphs;
};

}  // namespace engine
