/*
 * Each call is one controller step that carries the integral and last error over to the next.
 */
#include "game/utilities/PID.h"

namespace Scripts::Utilities {

float PID::GetOutput(float currentError, float deltaTime) {
    P = currentError;
    I += currentError * deltaTime;
    D = deltaTime == 0.0f ? 0.0f : (currentError - prevError) / deltaTime;
    prevError = currentError;
    return Kp * P + Ki * I + Kd * D;
}

}  // namespace Scripts::Utilities
