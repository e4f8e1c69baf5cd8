#include "engine/camera/GradientNoise.h"

#include <cmath>

#include "engine/core/Hash.h"

namespace engine {

float GradientNoise::Slope(int64_t i, uint32_t seed) {
    uint32_t lo = static_cast<uint32_t>(static_cast<uint64_t>(i));
    uint32_t hi = static_cast<uint32_t>(static_cast<uint64_t>(i) >> 32);
    uint32_t h = MixBits(lo ^ MixBits(hi ^ MixBits(seed + 0x9e3779b9U)));
    // 24 bits make an exact float in [0, 1); stretch to [-1, 1).
    return static_cast<float>(h >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

float GradientNoise::Sample(double x, uint32_t seed) {
    double floor = std::floor(x);
    int64_t i0 = static_cast<int64_t>(floor);
    float t = static_cast<float>(x - floor);
    float v0 = Slope(i0, seed) * t;
    float v1 = Slope(i0 + 1, seed) * (t - 1.0f);
    float fade = t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
    // Two slopes of at most 1 meeting half way reach at most 0.5; double it to span [-1, 1].
    return 2.0f * (v0 + fade * (v1 - v0));
}

}  // namespace engine
