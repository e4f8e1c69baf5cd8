/*
 * Reads a font through stb_truetype and scales its design units to pixels for a requested em size.
 * FromData fills the stb state that the queries rely on. GetGlyph is the one that rasterises: it
 * looks in the cache first, and on a miss draws the bitmap, adds it to the atlas and keeps the
 * result.
 */
#include "engine/ui/Font.h"

#include <cmath>
#include <vector>

#include <stb_truetype.h>

#include "engine/core/Log.h"

namespace engine {

struct Font::Impl {
    stbtt_fontinfo info{};
};

namespace {
// Pixel sizes are cached in quarter pixels: finer steps would only multiply atlas entries.
uint64_t GlyphKey(char32_t codepoint, float pixelSize) {
    // The low 20 bits hold the size in quarter pixels, with the code point above them: 16 px and
    // 16.1 px both round to 64 and share an entry.
    return (static_cast<uint64_t>(codepoint) << 20) | static_cast<uint64_t>(std::lround(pixelSize * 4.0f));
}
}  // namespace

Font::~Font() = default;

std::unique_ptr<Font> Font::FromData(std::string name, std::string data) {
    std::unique_ptr<Font> font(new Font());
    font->_impl = std::make_unique<Impl>();
    font->_name = std::move(name);
    // stb keeps a pointer into this buffer, not a copy, so the data is moved here before
    // stbtt_InitFont and must stay unchanged while the font lives.
    font->_data = std::move(data);
    const auto* bytes = reinterpret_cast<const unsigned char*>(font->_data.data());
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (font->_data.size() < 12 || offset < 0 || !stbtt_InitFont(&font->_impl->info, bytes, offset)) {
        Log::Warning("The font \"" + font->_name + "\" is not a TrueType or OpenType font");
        return nullptr;
    }
    return font;
}

Font::Metrics Font::GetMetrics(float pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_impl->info, &ascent, &descent, &gap);
    const float s = stbtt_ScaleForMappingEmToPixels(&_impl->info, pixelSize);
    return Metrics{ascent * s, descent * s, gap * s};
}

bool Font::HasGlyph(char32_t codepoint) const {
    // Index 0 is the font's missing-glyph entry.
    return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint)) != 0;
}

// Uses the size as given, whereas GetGlyph rounds it to a quarter pixel, so the two advances can
// differ slightly.
float Font::Advance(char32_t codepoint, float pixelSize) const {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&_impl->info, static_cast<int>(codepoint), &advance, &lsb);
    return advance * stbtt_ScaleForMappingEmToPixels(&_impl->info, pixelSize);
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) const {
    const int k = stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(left), static_cast<int>(right));
    return k * stbtt_ScaleForMappingEmToPixels(&_impl->info, pixelSize);
}

// The returned reference survives later insertions, since unordered_map does not move its elements
// on a rehash.
const Font::Glyph& Font::GetGlyph(char32_t codepoint, float pixelSize, UiAtlas& atlas) {
    const uint64_t key = GlyphKey(codepoint, pixelSize);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return it->second;
    Glyph glyph;
    const float quantised = static_cast<float>(std::lround(pixelSize * 4.0f)) / 4.0f;
    const float s = stbtt_ScaleForMappingEmToPixels(&_impl->info, quantised);
    const int index = stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint));
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, index, &advance, &lsb);
    glyph.advance = advance * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&_impl->info, index, s, s, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // A blank glyph has an empty box: its region stays unset, but it is still cached for its
    // advance.
    if (w > 0 && h > 0) {
        std::vector<uint8_t> bitmap(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&_impl->info, bitmap.data(), w, h, w, s, s, index);
        glyph.region = atlas.Add(w, h, bitmap.data(), true);
        glyph.offsetX = x0;
        // stb measures y downwards from the baseline, so y0 = -12 becomes a top edge 12 px above
        // it.
        glyph.offsetY = -y0;
    }
    return _glyphs.emplace(key, glyph).first->second;
}

}  // namespace engine
