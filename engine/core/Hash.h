#pragma once

#include <cstdint>

namespace engine {

// A 32-bit integer mixer (xor-shifts and odd multiplies) with good avalanche: every input bit
// flips about half the output bits. For deterministic pseudo-random values keyed by integers
// (noise lattices, scattering), without tables or global random state.
inline uint32_t MixBits(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace engine
