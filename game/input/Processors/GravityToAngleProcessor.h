#pragma once

#include "engine/input/InputProcessor.h"
#include "engine/input/ScreenOrientation.h"

namespace engine {
class InputSystem;
}

namespace Scripts::Input::Processors {

// Turns the gravity sensor's y reading (m/s², in the device's own axes, which in landscape run
// along the screen's horizontal) into the phone's signed tilt angle in degrees, -90..+90, 0 when
// held level. Both landscape orientations steer the same way. Registered as "GravityToAngle".
class GravityToAngleProcessor : public engine::InputProcessor {
public:
    static void Initialize(engine::InputSystem& system);

    float _gravity = 9.80665f;  // standard gravity, the reading at full tilt (m/s²)

    // The orientation is the screen's as the control's input system knows it.
    engine::InputValue Process(const engine::InputValue& value, const engine::InputControl* control) override;
    float Process(float value, engine::ScreenOrientation orientation) const;
};

}  // namespace Scripts::Input::Processors
