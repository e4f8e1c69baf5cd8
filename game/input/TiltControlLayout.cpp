/*
 * Switches the gravity sensor with the component, provided the device reports a gyroscope and a
 * gravity sensor is present.
 */
#include "game/input/TiltControlLayout.h"

#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"

namespace Scripts::Input {

void TiltControlLayout::OnEnable() {
    engine::InputSystem* input = GetRuntime().FindService<engine::InputSystem>();
    if (!input || !input->Capabilities().hasGyroscope) return;
    engine::InputDevice* gravity = input->CurrentDevice("GravitySensor");
    if (!gravity) return;
    input->EnableDevice(*gravity);
    // Set only after the sensor was really enabled, so OnDisable leaves it alone if this component
    // never turned it on.
    _isUsingGravity = true;
}

void TiltControlLayout::OnDisable() {
    if (!_isUsingGravity) return;
    engine::InputSystem* input = GetRuntime().FindService<engine::InputSystem>();
    // Looked up afresh rather than kept from OnEnable, so a system or sensor that is gone by now
    // is simply passed over.
    engine::InputDevice* gravity = input ? input->CurrentDevice("GravitySensor") : nullptr;
    if (gravity) input->DisableDevice(*gravity);
}

}  // namespace Scripts::Input
