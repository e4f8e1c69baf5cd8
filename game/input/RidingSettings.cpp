#include "game/input/RidingSettings.h"

#include <algorithm>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/GameActions.h"

namespace Scripts::Input::RidingSettings {

namespace {

void OverrideActionParameter(engine::InputSystem* input, const char* action, const char* parameter, double value) {
    engine::InputAction* a = input ? input->FindAction(action) : nullptr;
    if (!a) return;
    try {
        a->ApplyParameterOverride(parameter, value);
    } catch (const engine::ArgumentError& e) {
        engine::Log::Warning(std::string("The setting for ") + action + " was not applied: " + e.what());
    }
}

}  // namespace

void ApplyTiltSensitivity(BikeInputProvider* bikeInput, float value) {
    if (bikeInput) bikeInput->SteerSensitivity.Sensitivity = value;
}

void ApplyStickSensitivity(BikeInputProvider* bikeInput, float value) {
    if (bikeInput) bikeInput->BalanceSensitivity.Sensitivity = value;
}

void ApplyTiltDeadzone(engine::InputSystem* input, float value) {
    // The processor refuses min >= max.
    OverrideActionParameter(input, GameActions::BikeSteer, "AxisDeadzone:min", std::clamp(value, 0.0f, 0.95f));
}

void ApplyStickDeadzone(engine::InputSystem* input, float value) {
    OverrideActionParameter(input, GameActions::BikeAirControl, "PerAxisStickDeadZone:AxisDeadzone", std::clamp(value, 0.0f, 1.0f));
}

}  // namespace Scripts::Input::RidingSettings
