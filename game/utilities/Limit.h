#pragma once

namespace Scripts::Utilities {

// A configurable range. Ranges on both sides of zero keep min <= 0 <= max, with min negative.
struct Limit {
    Limit() = default;
    Limit(float min, float max) : min(min), max(max) {}

    float min = 0.0f;
    float max = 0.0f;
};

}  // namespace Scripts::Utilities
