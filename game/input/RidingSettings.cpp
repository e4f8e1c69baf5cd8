/*
 * Two of the settings are rates written straight into the bike's input provider; the other two are
 * dead zones set as parameter overrides on input actions. A live change travels from Send through
 * the input queue to the observer made by ApplyWrites, which hands the control's name and value to
 * Apply. The names in kKeys must therefore match the strings Apply compares with.
 */
#include "game/input/RidingSettings.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/GameActions.h"

namespace Scripts::Input::RidingSettings {

namespace {

// A missing system or action is passed over, and a refused override is logged rather than thrown,
// so one bad setting does not stop the caller from applying the others.
void OverrideActionParameter(engine::InputSystem* input, const char* action, const char* parameter, double value) {
    engine::InputAction* a = input ? input->FindAction(action) : nullptr;
    if (!a) return;
    try {
        a->ApplyParameterOverride(parameter, value);
    } catch (const engine::ArgumentError& e) {
        engine::Log::Warning(std::string("The setting for ") + action + " was not applied: " + e.what());
    }
}

// The layout's controls, one float each, in this order over its state block.
constexpr std::array<const char*, 4> kKeys = {"TiltSensitivity", "StickSensitivity", "TiltDeadzone", "StickDeadzone"};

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

// The full 1 is allowed here, unlike the tilt's 0.95, because PerAxisStickDeadZoneProcessor
// handles it without dividing by zero.
void ApplyStickDeadzone(engine::InputSystem* input, float value) {
    OverrideActionParameter(input, GameActions::BikeAirControl, "PerAxisStickDeadZone:AxisDeadzone", std::clamp(value, 0.0f, 1.0f));
}

void Apply(engine::InputSystem* input, BikeInputProvider* bikeInput, std::string_view key, float value) {
    if (key == "TiltSensitivity") ApplyTiltSensitivity(bikeInput, value);
    if (key == "StickSensitivity") ApplyStickSensitivity(bikeInput, value);
    if (key == "TiltDeadzone") ApplyTiltDeadzone(input, value);
    if (key == "StickDeadzone") ApplyStickDeadzone(input, value);
}

engine::DeviceLayout Layout() {
    engine::DeviceLayout layout;
    layout.name = kLayoutName;
    layout.stateFormat = engine::FourCC('R', 'S', 'E', 'T');
    // Four floats of 4 bytes make a block of 16, with the controls at offsets 0, 4, 8 and 12.
    // Reordering kKeys moves the offsets.
    layout.stateSizeBytes = static_cast<uint32_t>(4 * kKeys.size());
    for (size_t i = 0; i < kKeys.size(); ++i) {
        layout.controls.push_back({kKeys[i], "Axis", static_cast<uint32_t>(4 * i), "Setting"});
    }
    return layout;
}

engine::InputSystem::ObserverId ApplyWrites(engine::InputSystem& input, BikeInputProvider* bikeInput) {
    // The observer holds a reference to the system and a raw provider pointer and owns neither.
    // Controls of other layouts are filtered out by the device's layout name.
    return input.AddObserver([&input, bikeInput](const engine::InputControl& control, const engine::InputValue& value, double) {
        if (control.Device().LayoutName() == kLayoutName) Apply(&input, bikeInput, control.Name(), value.AsFloat());
    });
}

bool Send(engine::InputSystem& input, std::string_view key, float value) {
    for (const auto& device : input.Devices()) {
        // The first device of the layout that is not virtual decides the result; a key it lacks
        // gives false without trying another.
        if (device->LayoutName() != kLayoutName || device->IsVirtual()) continue;
        const engine::InputControl* control = device->FindControl(key);
        // The value is queued as given; the dead zones are clamped only when the observer applies
        // them.
        return control && input.QueueValue(*control, engine::InputValue::Float(value), input.ClockTime());
    }
    return false;
}

}  // namespace Scripts::Input::RidingSettings
