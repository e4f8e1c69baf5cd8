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
};

}  // namespace engine
