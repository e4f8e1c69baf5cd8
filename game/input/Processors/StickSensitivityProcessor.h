#pragma once

#include "engine/core/Math.h"

namespace Scripts::Input::Processors {

// Slew limiter of a 2-vector: Current moves along the straight line towards Target by at most
// Sensitivity per second, so a diagonal input also returns to the centre diagonally.
class StickSensitivityProcessor {
public:
    float Sensitivity = 4.0f;           // largest distance Current moves per second (1/s)
    engine::Vec2 Target{0.0f, 0.0f};    // the vector to move towards

    engine::Vec2 Current() const { return _current; }
    // Advances by `deltaTime` seconds (the frame's scaled duration) and returns the new vector.
    engine::Vec2 Process(float deltaTime);

private:
    engine::Vec2 _current{0.0f, 0.0f};
};

}  // namespace Scripts::Input::Processors
