/*
 * Makes smooth noise by blending hashed values from the corners of unit cells, and sums such
 * layers at doubling frequencies. Results depend only on the seed and the arguments. The row
 * version repeats the arithmetic of the single-point versions in the same order, so a change to
 * the offsets, the blend or the scaling must be made in both places to keep their values equal.
 */
#include "content/park/ValueNoise.h"

#include <cmath>

#include "content/park/SeededRandom.h"

namespace Content {

namespace {

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

float ValueNoise::Lattice(int32_t x, int32_t y) const {
    // The top 24 bits of the hash scale to [-1, 1): 8388608, half the range, gives 0.
    return static_cast<float>(SeededRandom::Hash(_seed, x, y) >> 40) * (2.0f / 16777216.0f) - 1.0f;
}

float ValueNoise::Sample(float x, float y) const {
    // Rounding down keeps the fraction in [0, 1) for negative input too: -0.25 gives cell -1 and
    // fraction 0.75.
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
    // Dividing by the summed amplitudes, 1.75 for three octaves at gain 0.5, undoes the growth of
    // the sum; no octaves give 0.
    return total > 0.0f ? sum / total : 0.0f;
}

}  // namespace Content

namespace Content {

// The output is cleared before the positions are read, so the two arrays must not overlap.
void ValueNoise::FractalRow(const float* x, int count, float y, int octaves, float* out, float gain) const {
    for (int e = 0; e < count; ++e) out[e] = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    float frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // Sample() and Fractal() step by step, the row's y and the cell's corners kept.
        const float shiftX = 17.31f * static_cast<float>(i);
        const float yo = y * frequency - 9.73f * static_cast<float>(i);
        const float fy = std::floor(yo);
        const auto iy = static_cast<int32_t>(fy);
        const float ty = Fade(yo - fy);
        // Cell 0 is a real cell, so a flag marks that none is loaded. It is reset for each octave
        // because the lattice row changes with it.
        bool haveCell = false;
        int32_t cellX = 0;
        float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
        for (int e = 0; e < count; ++e) {
            const float xo = x[e] * frequency + shiftX;
            const float fx = std::floor(xo);
            const auto ix = static_cast<int32_t>(fx);
            // The positions may come in any order; unsorted ones only cost more lookups.
            if (!haveCell || ix != cellX) {
                a = Lattice(ix, iy);
                b = Lattice(ix + 1, iy);
                c = Lattice(ix, iy + 1);
                d = Lattice(ix + 1, iy + 1);
                cellX = ix;
                haveCell = true;
            }
            const float tx = Fade(xo - fx);
            const float bottom = a + (b - a) * tx;
            const float top = c + (d - c) * tx;
            out[e] += amplitude * (bottom + (top - bottom) * ty);
        }
        total += amplitude;
        amplitude *= gain;
        frequency *= 2.0f;
    }
    for (int e = 0; e < count; ++e) out[e] = total > 0.0f ? out[e] / total : 0.0f;
}

}  // namespace Content
