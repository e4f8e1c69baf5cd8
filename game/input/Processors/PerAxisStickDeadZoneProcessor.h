#pragma once

#include "engine/input/InputProcessor.h"

namespace engine {
class InputSystem;
}

namespace Scripts::Input::Processors {

// Cuts and rescales each axis of a stick on its own, so a stick pushed straight forward gives
// exactly zero sideways input (a radial dead zone would leak the stick's wobble into x).
// Registered as "PerAxisStickDeadZone"; the settings menu's stick dead zone overrides AxisDeadzone.
class PerAxisStickDeadZoneProcessor : public engine::InputProcessor {
public:
    static void Initialize(engine::InputSystem& system);

    float AxisDeadzone = 0.2f;  // per-axis magnitude below which the axis reads 0

    engine::InputValue Process(const engine::InputValue& value, const engine::InputControl* control) override;
    std::vector<engine::InputParameter> Parameters() override { return {{"AxisDeadzone", &AxisDeadzone, 0.0, 1.0}}; }
    float Axis(float v) const;
};

}  // namespace Scripts::Input::Processors
