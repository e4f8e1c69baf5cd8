/*
 * Limits the length of each step rather than each component, which keeps the direction of travel.
 */
#include "game/input/Processors/StickSensitivityProcessor.h"

#include <cmath>

namespace Scripts::Input::Processors {

engine::Vec2 StickSensitivityProcessor::Process(float deltaTime) {
    const float step = deltaTime * Sensitivity;
    const engine::Vec2 difference = Target - _current;
    const float distance = std::sqrt(difference.x * difference.x + difference.y * difference.y);
    // Zero distance has to be caught here, since the other branch divides by it. From (0, 0) to
    // (0.6, 0.8) a step of 0.1 gives (0.06, 0.08).
    if (distance == 0.0f || (step >= 0.0f && distance <= step)) {
        _current = Target;
    } else {
        _current += difference / distance * step;
    }
    return _current;
}

}  // namespace Scripts::Input::Processors
