#include "engine/camera/CameraDamping.h"

#include <cmath>

namespace engine {

namespace {
// ln(0.01): the remaining fraction after one damping time.
constexpr float kLnResidual = -4.605170186f;
}  // namespace

float DampFraction(float dampingSeconds, float deltaTime) {
    if (deltaTime < 0.0f || dampingSeconds <= 0.0f) return 1.0f;
    if (deltaTime == 0.0f) return 0.0f;
    return 1.0f - std::exp(kLnResidual * deltaTime / dampingSeconds);
}

}  // namespace engine
