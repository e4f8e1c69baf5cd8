#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// RGBA8 pixels on the CPU, rows bottom to top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    Color Pixel(int x, int y) const;
    // Bilinear sample with the uv wrapped into 0..1 (a repeating texture as the GPU reads it).
    Color SampleRepeat(Vec2 uv) const;
};

}  // namespace engine
