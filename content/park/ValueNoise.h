#pragma once

#include <cstdint>

namespace Content {

// Smooth 2-D value noise on a unit lattice, seeded: lattice values from a hash, blended with the
// quintic fade 6t^5 - 15t^4 + 10t^3 so that the slope (and the terrain normals built from it) is
// continuous across cells.
class ValueNoise {
public:
    explicit ValueNoise(uint64_t seed) : _seed(seed) {}

    // In [-1, 1].
    float Sample(float x, float y) const;
    // Fractal sum of `octaves` layers, each at twice the frequency and `gain` times the amplitude of
    // the previous one, normalised back to [-1, 1].
    float Fractal(float x, float y, int octaves, float gain = 0.5f) const;
    // Fractal() at `count` points sharing one y, into `out`: the same values to the bit, with the
    // lattice values of a cell looked up once for the run of points inside it.
    void FractalRow(const float* x, int count, float y, int octaves, float* out, float gain = 0.5f) const;

private:
    float Lattice(int32_t x, int32_t y) const;

    uint64_t _seed;
};

}  // namespace Content
