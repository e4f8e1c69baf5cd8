#include "game/input/Processors/GravityToAngleProcessor.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputControl.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"

namespace Scripts::Input::Processors {

void GravityToAngleProcessor::Initialize(engine::InputSystem& system) {
    system.Registry().RegisterProcessor<GravityToAngleProcessor>("GravityToAngle");
}

engine::InputValue GravityToAngleProcessor::Process(const engine::InputValue& value,
                                                    const engine::InputControl* control) {
    const engine::ScreenOrientation orientation =
        control ? control->Device().System().Orientation() : engine::ScreenOrientation::LandscapeRight;
    return engine::InputValue::Float(Process(value.AsFloat(), orientation));
}

float GravityToAngleProcessor::Process(float value, engine::ScreenOrientation orientation) const {
    const float s = orientation == engine::ScreenOrientation::LandscapeLeft ? -value : value;
    // A shaken phone reads more than g; the ratio is limited so arccos never leaves its domain.
    const float a = std::clamp(std::fabs(value) / _gravity, 0.0f, 1.0f);
    const float c = s >= 0.0f ? a : -a;
    // arccos(c) - 90° = -arcsin(c): 0 level, -90 with the full reading towards +y.
    return std::acos(c) * 57.29578f - 90.0f;
}

}  // namespace Scripts::Input::Processors
