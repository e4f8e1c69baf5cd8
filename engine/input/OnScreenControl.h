#pragma once

#include <string>

#include "engine/input/InputValue.h"
#include "engine/scene/Component.h"

namespace engine {

class InputControl;
class InputSystem;

// Base of the on-screen controls (touch sticks, buttons, drag areas): a UI element that writes
// values into a control of a virtual device, named by its control path ("<Gamepad>/leftStick",
// "<CameraMovementDevice>/stick"). The device is created the first time a control of its layout
// sends; bindings then see the values exactly as if real hardware had produced them.
class OnScreenControl : public Component {
public:
    // The path written to; each control keeps its own and returns it here.
    virtual std::string ControlPath() const = 0;

    // Queues the value for the control at the input clock's current time. False when there is no
    // input system, the path is not a control of a registered layout, or the value does not fit.
    bool SendValueToControl(const InputValue& value);
    bool SendValueToControl(float value) { return SendValueToControl(InputValue::Float(value)); }
    bool SendValueToControl(const Vec2& value) { return SendValueToControl(InputValue::Vector2(value)); }
    // Puts the control back at rest (zero).
    bool SentDefaultValueToControl();
    // Whether the path names a control of a registered layout; checked without creating the
    // virtual device. False when there is no input system.
    bool HasValidControlPath() const;

protected:
    // A control that goes away mid-touch must not leave its key pressed or its stick pushed.
    void OnDisable() override;

private:
    const InputControl* ResolveControl();
    InputSystem* _system = nullptr;
    const InputControl* _control = nullptr;
    std::string _resolvedPath;
    bool _sentNonZero = false;
};

}  // namespace engine
