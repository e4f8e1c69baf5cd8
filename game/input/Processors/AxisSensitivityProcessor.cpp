/*
 * Moves a value towards its target in steps sized by the frame time, independent of the frame
 * rate.
 */
#include "game/input/Processors/AxisSensitivityProcessor.h"

#include <cmath>

namespace Scripts::Input::Processors {

float AxisSensitivityProcessor::Process(float deltaTime) {
    const float step = deltaTime * Sensitivity;
    const float difference = Target - _current;
    // Landing exactly on Target stops the value from overshooting and swinging around it.
    if (std::fabs(difference) <= step) {
        _current = Target;
    } else {
        _current += difference >= 0.0f ? step : -step;
    }
    return _current;
}

}  // namespace Scripts::Input::Processors
