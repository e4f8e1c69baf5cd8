/*
 * Packs images left to right on shelves in one square RGBA page, opening a new shelf below when a
 * row is full. Regions are never moved or removed, so a returned uv stays usable as long as the
 * atlas lives. Each successful Add raises the revision.
 */
#include "engine/ui/UiAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Empty texels around each region keep linear filtering from bleeding neighbours in.
constexpr int kPadding = 1;
}  // namespace

UiAtlas::UiAtlas(int size)
    : _size(size), _pixels(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 1))) {
    if (!_pixels) throw std::bad_alloc();
    std::vector<uint8_t> patch(4 * 4 * 4, 255);
    const Region r = Add(4, 4, patch.data(), false);
    // Sampling at the centre keeps linear filtering inside the white. The patch is the first
    // region and covers texels 1 to 4, so on a page of 2048 the centre is 3 / 2048.
    _whiteUv = Vec2((r.uv.x + r.uv.z) * 0.5f, (r.uv.y + r.uv.w) * 0.5f);
}

UiAtlas::Region UiAtlas::Add(int width, int height, const uint8_t* pixels, bool alphaOnly) {
    Region region;
    if (width <= 0 || height <= 0) return region;
    if (_shelfX + width + kPadding > _size) {
        // _shelfHeight is that of the tallest region so far, so the next shelf clears all of them.
        _shelfY += _shelfHeight + kPadding;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (width + kPadding > _size || _shelfY + height + kPadding > _size) {
        // Warns once per atlas. Later calls are still tried, and a smaller region may fit.
        if (!_reportedFull) Log::Warning(Format("The UI atlas ({0} x {0}) is full; a {1} x {2} glyph or image is not drawn", _size, width, height));
        _reportedFull = true;
        return region;
    }
    region.x = _shelfX + kPadding;
    region.y = _shelfY + kPadding;
    region.width = width;
    region.height = height;
    _shelfX += width + kPadding;
    _shelfHeight = std::max(_shelfHeight, height + kPadding);
    for (int row = 0; row < height; ++row) {
        uint8_t* dst = _pixels.get() + (static_cast<size_t>(region.y + row) * _size + region.x) * 4;
        if (alphaOnly) {
            const uint8_t* src = pixels + static_cast<size_t>(row) * width;
            for (int col = 0; col < width; ++col) {
                dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = 255;
                dst[col * 4 + 3] = src[col];
            }
        } else {
            std::memcpy(dst, pixels + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4);
        }
    }
    // Texel rows are stored top to bottom as given; v runs down the page.
    const float s = static_cast<float>(_size);
    region.uv = Vec4(region.x / s, region.y / s, (region.x + width) / s, (region.y + height) / s);
    region.valid = true;
    // Raised only once the texels are written; a refused region leaves it alone and causes no
    // upload.
    ++_revision;
    return region;
}

}  // namespace engine
