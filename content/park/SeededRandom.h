#pragma once

#include <cstdint>

namespace Content {

// A small deterministic generator (SplitMix64). The standard distributions are free to differ
// between library versions, so the park draws every number through this class: the same seed gives
// the same park on every build and platform.
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : _state(seed) {}

    uint64_t NextBits() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1): the top 24 bits, exactly representable as a float.
    float Next01() { return static_cast<float>(NextBits() >> 40) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }

    // A stateless hash of a lattice point, for noise: the same (seed, x, y) always gives the same bits.
    static uint64_t Hash(uint64_t seed, int32_t x, int32_t y) {
        SeededRandom r(seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x8CB92BA72F3D8DD7ull) ^
                       (static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xD6E8FEB86659FD93ull));
        return r.NextBits();
    }

private:
    uint64_t _state;
};

}  // namespace Content
