#pragma once

namespace Scripts::Utilities {

// A proportional-integral-derivative controller. Neither the integral nor the output is clamped
// here (the lean controller clamps its output itself), and the integral is never reset.
class PID {
public:
    // The gains a controller has until the scene configures it.
    PID() = default;
    PID(float kp, float ki, float kd) : Kp(kp), Ki(ki), Kd(kd) {}

    // Kp * e + Ki * (integral of e dt) + Kd * de/dt. The first call differentiates against a
    // previous error of 0. A step of 0 has no rate of change to measure: the derivative term is 0
    // then, and the integral does not grow.
    float GetOutput(float currentError, float deltaTime);

    float Kp = 1.0f;   // proportional gain
    float Ki = 0.0f;   // integral gain (per second)
    float Kd = 0.1f;   // derivative gain (seconds)

private:
    float P = 0.0f;          // the last error
    float I = 0.0f;          // accumulated integral of the error
    float D = 0.0f;          // the last derivative of the error
    float prevError = 0.0f;  // the error of the previous call
};

}  // namespace Scripts::Utilities
