#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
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
    // Size * Size RGBA texels, rows top to bottom.
    const uint8_t* Pixels() const { return _pixels.get(); }
    // Counts every change, so the renderer knows when to upload.
    uint64_t Revision() const { return _revision; }
    int UsedHeight() const { return _shelfY + _shelfHeight; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    int _size;
    // Zeroed by the allocator: the pages of a big page stay untouched (and take no memory) until
    // something is drawn into them, so a runtime that never draws text (the headless simulator
    // with its screen fader) does not pay for the whole page.
    std::unique_ptr<uint8_t, Free> _pixels;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    Vec2 _whiteUv{0.0f};
    uint64_t _revision = 1;
    bool _reportedFull = false;
};

}  // namespace engine
