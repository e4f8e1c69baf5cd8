#pragma once

namespace engine {
class InputSystem;
}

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
}  // namespace RidingSettings

}  // namespace Scripts::Input
