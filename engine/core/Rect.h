#pragma once

namespace engine {

// An axis-aligned rectangle: its lower-left corner and its size, in the units of whatever holds it
// (canvas units for UI elements).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace engine
