#include "engine/physics/AlphaMap.h"

#include <algorithm>

#include "engine/core/Errors.h"

namespace engine {

AlphaMap::AlphaMap(int width, int height) : _width(width), _height(height) {
    if (width <= 0 || height <= 0) {
        throw ArgumentError("An alpha map needs a positive size, not " + std::to_string(width) + " x " +
                            std::to_string(height));
    }
    _texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Vec4(0.0f));
}

Vec4 AlphaMap::GetPixel(int x, int y) const {
    if (_texels.empty()) return Vec4(0.0f);
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return _texels[static_cast<size_t>(y) * _width + x];
}

void AlphaMap::SetPixel(int x, int y, const Vec4& weights) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _texels[static_cast<size_t>(y) * _width + x] = weights;
}

void AlphaMap::Fill(const Vec4& weights) { std::fill(_texels.begin(), _texels.end(), weights); }

}  // namespace engine
