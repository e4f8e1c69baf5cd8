#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A splat (alpha-map) texture with four float channels, kept on the CPU. Channel i holds the blend
// weight of paint layer i. Column x runs along the terrain's x axis, row y along its z axis.
class AlphaMap {
public:
    AlphaMap() = default;
    AlphaMap(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Texel at column x, row y; coordinates outside the map are clamped to its edge.
    Vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Vec4& weights);  // ignores coordinates outside the map
    void Fill(const Vec4& weights);

private:
    int _width = 0;
    int _height = 0;
    std::vector<Vec4> _texels;  // row-major
};

}  // namespace engine
