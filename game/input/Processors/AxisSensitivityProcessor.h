#pragma once

namespace Scripts::Input::Processors {

// Slew limiter of one axis: Current moves towards Target by at most Sensitivity per second, so a
// key press or a tilt jerk becomes a ramp. A plain object advanced once per frame (not an
// input-action processor).
class AxisSensitivityProcessor {
public:
    float Sensitivity = 4.0f;  // largest change of Current per second (1/s); 0 freezes it
    float Target = 0.0f;       // the value to move towards

    float Current() const { return _current; }
    // Advances by `deltaTime` seconds (the frame's scaled duration) and returns the new value.
    float Process(float deltaTime);

private:
    float _current = 0.0f;
};

}  // namespace Scripts::Input::Processors
