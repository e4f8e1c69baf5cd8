/*
 * Each axis goes through the same cut and rescale, with no regard to the other.
 */
#include "game/input/Processors/PerAxisStickDeadZoneProcessor.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"

namespace Scripts::Input::Processors {

void PerAxisStickDeadZoneProcessor::Initialize(engine::InputSystem& system) {
    system.Registry().RegisterProcessor<PerAxisStickDeadZoneProcessor>("PerAxisStickDeadZone");
}

engine::InputValue PerAxisStickDeadZoneProcessor::Process(const engine::InputValue& value,
                                                          const engine::InputControl*) {
    return engine::InputValue::Vector2({Axis(value.v.x), Axis(value.v.y)});
}

float PerAxisStickDeadZoneProcessor::Axis(float v) const {
    const float d = AxisDeadzone;
    if (std::fabs(v) < d) return 0.0f;
    // A dead zone of 1 leaves no range to rescale, and the division below would be by zero.
    if (d == 1.0f) return 0.0f;
    // Rescaling starts the output at 0 on the edge instead of jumping: with 0.2, a reading of 0.6
    // gives 0.4 / 0.8 = 0.5. Readings beyond 1 are held at 1.
    const float m = std::clamp((std::fabs(v) - d) / (1.0f - d), 0.0f, 1.0f);
    return v >= 0.0f ? m : -m;
}

}  // namespace Scripts::Input::Processors
