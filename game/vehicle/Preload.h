#pragma once

namespace Scripts::Vehicle {

// A trick preload the rider charges with the air-control stick while crouching: it follows
// scale × control at a limited rate and its value at take-off decides the flip or spin.
class Preload {
public:
    Preload() = default;
    Preload(float scale, float speed) : scale(scale), speed(speed) {}

    // One physics step of `deltaTime` seconds towards scale × control, by at most speed × deltaTime.
    void calc(float control, float deltaTime);

    bool isPreloaded() const { return value != 0.0f; }
    bool isNegative() const { return value < 0.0f; }
    bool isPositive() const { return value > 0.0f; }

    float value = 0.0f;  // current preload, signed (the trick's rate, rad/s)
    float scale = 1.0f;  // preload reached at full input (rad/s)
    float speed = 3.0f;  // largest change of `value` per second
};

}  // namespace Scripts::Vehicle
