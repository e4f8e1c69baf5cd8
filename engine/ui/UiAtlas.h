#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The one texture the whole UI draws from: glyphs, vector icons, images and a white patch for
// flat colour, packed on shelves into an RGBA page on the CPU. The renderer uploads the page when
// it has changed, so drawing never switches textures.
class UiAtlas {
public:
    struct Region {
        int x = 0, y = 0, width = 0, height = 0;  // texels
        Vec4 uv{0.0f};                            // u0, v0, u1, v1
        bool valid = false;
    };

    explicit UiAtlas(int size = 2048);

    // Copies pixels in (rows top to bottom). `alphaOnly` takes one byte per pixel as coverage
    // of white. An invalid region when the page is full.
    Region Add(int width, int height, const uint8_t* pixels, bool alphaOnly);
    // The centre of the white patch, for flat colour.
    Vec2 WhiteUv() const { return _whiteUv; }

    int Size() const { return _size; }
    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    // Counts every change, so the renderer knows when to upload.
    uint64_t Revision() const { return _revision; }
    int UsedHeight() const { return _shelfY + _shelfHeight; }

private:
    int _size;
    std::vector<uint8_t> _pixels;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    Vec2 _whiteUv{0.0f};
    uint64_t _revision = 1;
    bool _reportedFull = false;
};

}  // namespace engine
