/*
 * Holds a grid of four-channel weights with copy-on-write. A map built over shared texels reads
 * them in place through Texels; SetPixel and Fill go through OwnTexels, which first copies them
 * and drops the share, so other holders never see the change.
 */
#include "engine/physics/AlphaMap.h"

#include <algorithm>
#include <string>

#include "engine/core/Errors.h"

namespace engine {

AlphaMap::AlphaMap(int width, int height) : _width(width), _height(height) {
    if (width <= 0 || height <= 0) {
        throw ArgumentError("An alpha map needs a positive size, not " + std::to_string(width) + " x " +
                            std::to_string(height));
    }
    _texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Vec4(0.0f));
}

AlphaMap::AlphaMap(int width, int height, std::shared_ptr<const std::vector<Vec4>> texels)
    : _width(width), _height(height), _shared(std::move(texels)) {
    if (width <= 0 || height <= 0) {
        throw ArgumentError("An alpha map needs a positive size, not " + std::to_string(width) + " x " +
                            std::to_string(height));
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!_shared || _shared->size() != count) {
        throw ArgumentError("An alpha map of " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
                            std::to_string(count) + " texels, not " + std::to_string(_shared ? _shared->size() : 0));
    }
}

// The copy comes before the reset, which may free the shared vector. Once _shared is null, Texels
// reads _texels as well.
std::vector<Vec4>& AlphaMap::OwnTexels() {
    if (_shared) {
        _texels = *_shared;
        _shared.reset();
    }
    return _texels;
}

Vec4 AlphaMap::GetPixel(int x, int y) const {
    const std::vector<Vec4>& texels = Texels();
    // A default-constructed map has size 0, so this has to come before the clamps, whose upper
    // bound would be -1.
    if (texels.empty()) return Vec4(0.0f);
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return texels[static_cast<size_t>(y) * _width + x];
}

void AlphaMap::SetPixel(int x, int y, const Vec4& weights) {
    // Tested before OwnTexels, so an ignored write does not cost a copy of shared texels.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    OwnTexels()[static_cast<size_t>(y) * _width + x] = weights;
}

void AlphaMap::Fill(const Vec4& weights) {
    std::vector<Vec4>& texels = OwnTexels();
    std::fill(texels.begin(), texels.end(), weights);
}

}  // namespace engine
