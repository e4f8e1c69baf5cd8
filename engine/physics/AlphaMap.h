#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A splat (alpha-map) texture with four float channels, kept on the CPU. Channel i holds the blend
// weight of paint layer i. Column x runs along the terrain's x axis, row y along its z axis.
class AlphaMap {
public:
    AlphaMap() = default;
    AlphaMap(int width, int height);
    // Over texels kept elsewhere (width * height of them, row-major), shared instead of copied:
    // a terrain's colliders read the paint a generated layout already holds. The first change
    // gives the map a copy of its own.
    AlphaMap(int width, int height, std::shared_ptr<const std::vector<Vec4>> texels);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Texel at column x, row y; coordinates outside the map are clamped to its edge.
    Vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Vec4& weights);  // ignores coordinates outside the map
    void Fill(const Vec4& weights);

private:
    const std::vector<Vec4>& Texels() const { return _shared ? *_shared : _texels; }
    std::vector<Vec4>& OwnTexels();

    int _width = 0;
    int _height = 0;
    std::vector<Vec4> _texels;  // row-major
    std::shared_ptr<const std::vector<Vec4>> _shared;  // in place of _texels while unchanged
};

}  // namespace engine
