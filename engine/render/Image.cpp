/*
 * Reads 8-bit pixels as 0..1 colours, singly or blended from the four texels around a wrapped uv.
 */
#include "engine/render/Image.h"

#include <cmath>

namespace engine {

Color Image::Pixel(int x, int y) const {
    // There is no range check here; SampleRepeat wraps its coordinates before calling.
    size_t i = static_cast<size_t>((y * width + x) * 4);
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

Color Image::SampleRepeat(Vec2 uv) const {
    if (width <= 0 || height <= 0) return Color{};
    // Texel centres lie at half positions, so u = 0 gives -0.5 and blends the last and first
    // columns equally.
    float fx = (uv.x - std::floor(uv.x)) * static_cast<float>(width) - 0.5f;
    float fy = (uv.y - std::floor(uv.y)) * static_cast<float>(height) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    // The remainder of a negative number is negative in C++: at width 4, -1 stays -1, and adding
    // the width gives column 3.
    auto at = [&](int x, int y) { return Pixel(((x % width) + width) % width, ((y % height) + height) % height); };
    auto mix = [](const Color& a, const Color& b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    return mix(mix(at(x0, y0), at(x0 + 1, y0), tx), mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

}  // namespace engine
