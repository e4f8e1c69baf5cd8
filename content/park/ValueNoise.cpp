#include "content/park/ValueNoise.h"

#include <cmath>

#include "content/park/SeededRandom.h"

namespace Content {

namespace {

float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

float ValueNoise::Lattice(int32_t x, int32_t y) const {
    return static_cast<float>(SeededRandom::Hash(_seed, x, y) >> 40) * (2.0f / 16777216.0f) - 1.0f;
}

float ValueNoise::Sample(float x, float y) const {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const auto ix = static_cast<int32_t>(fx);
    const auto iy = static_cast<int32_t>(fy);
    const float tx = Fade(x - fx);
    const float ty = Fade(y - fy);
    const float a = Lattice(ix, iy);
    const float b = Lattice(ix + 1, iy);
    const float c = Lattice(ix, iy + 1);
    const float d = Lattice(ix + 1, iy + 1);
    const float bottom = a + (b - a) * tx;
    const float top = c + (d - c) * tx;
    return bottom + (top - bottom) * ty;
}

float ValueNoise::Fractal(float x, float y, int octaves, float gain) const {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    float frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // Offsetting each octave keeps the lattice points of the layers from lining up at the origin.
        sum += amplitude * Sample(x * frequency + 17.31f * static_cast<float>(i), y * frequency - 9.73f * static_cast<float>(i));
        total += amplitude;
        amplitude *= gain;
        frequency *= 2.0f;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

}  // namespace Content
