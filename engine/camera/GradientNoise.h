#pragma once

#include <cstdint>

namespace engine {

// One-dimensional gradient noise: a random slope at every integer of x, blended with the quintic
// fade 6t^5 - 15t^4 + 10t^3, so the curve and its first two derivatives are continuous. The value
// is 0 at every integer, lies within [-1, 1] and has about one swing per unit of x. It is a pure
// function of (x, seed): the same arguments give the same value on every run of the same build.
class GradientNoise {
public:
    static float Sample(double x, uint32_t seed);

private:
    // The slope at lattice point i for `seed`, uniform in [-1, 1].
    static float Slope(int64_t i, uint32_t seed);
};

}  // namespace engine
