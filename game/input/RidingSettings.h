#pragma once

#include <string_view>

#include "engine/input/DeviceLayout.h"
#include "engine/input/InputSystem.h"

namespace Scripts::Input {

class BikeInputProvider;

// The stored settings that shape how input becomes riding, applied to a ride's input: the
// settings menu applies them as the player changes them, and a kept ride's header applies the
// values it was ridden with. A null provider or system is left alone.
namespace RidingSettings {
// "TiltSensitivity": how fast the steering follows the tilt (1/s).
void ApplyTiltSensitivity(BikeInputProvider* bikeInput, float value);
// "StickSensitivity": how fast the air control follows the stick (1/s).
void ApplyStickSensitivity(BikeInputProvider* bikeInput, float value);
// "TiltDeadzone": the steering's dead zone, kept below its upper end.
void ApplyTiltDeadzone(engine::InputSystem* input, float value);
// "StickDeadzone": the air control's per-axis dead zone.
void ApplyStickDeadzone(engine::InputSystem* input, float value);
// The setting stored as `key`, one of the four above; any other key is left alone.
void Apply(engine::InputSystem* input, BikeInputProvider* bikeInput, std::string_view key, float value);

// A change made while riding goes through the input system, as a write to a control of the
// device layout "RidingSettings" named by the setting's key ("<RidingSettings>/TiltSensitivity"),
// so the ride's recording keeps it and a replay makes it on the step it was made.
constexpr const char* kLayoutName = "RidingSettings";
engine::DeviceLayout Layout();
// From now on every write to a control of the layout, on any of its devices (the live one, a
// replay's), is applied. Remove the observer before the bike goes.
engine::InputSystem::ObserverId ApplyWrites(engine::InputSystem& input, BikeInputProvider* bikeInput);
// Sends a change through the live device of the layout (a ride has one; a ride being watched has
// none, and keeps the settings it was ridden with). False when there is none.
bool Send(engine::InputSystem& input, std::string_view key, float value);
}  // namespace RidingSettings

}  // namespace Scripts::Input
