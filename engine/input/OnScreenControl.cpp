/*
 * Feeds values from a UI element into a control of a virtual device. Sending resolves the path to
 * a control, creating the device if needed, and queues the value on the input system, so it takes
 * effect when that event is delivered. A flag remembers whether the last value sent was away from
 * rest, which decides whether disabling must send a zero.
 */
#include "engine/input/OnScreenControl.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/input/InputPath.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"

namespace engine {

const InputControl* OnScreenControl::ResolveControl() {
    const std::string path = ControlPath();
    // Only a successful lookup is reused; after a failure every send tries again, so a layout
    // registered later is found.
    if (_control && path == _resolvedPath) return _control;
    _control = nullptr;
    _resolvedPath = path;
    _system = GetRuntime().FindService<InputSystem>();
    if (!_system) return nullptr;
    InputPath parsed;
    if (!InputPath::Parse(path, parsed) || !_system->Registry().FindLayout(parsed.layout)) {
        Log::Warning("The on-screen control path \"" + path + "\" names no registered device layout");
        return nullptr;
    }
    _control = _system->VirtualDevice(parsed.layout).FindControl(parsed.controls);
    if (!_control) Log::Warning("The on-screen control path \"" + path + "\" names no control of its device");
    return _control;
}

bool OnScreenControl::HasValidControlPath() const {
    InputSystem* system = GetRuntime().FindService<InputSystem>();
    InputPath parsed;
    if (!system || !InputPath::Parse(ControlPath(), parsed)) return false;
    const DeviceLayout* layout = system->Registry().FindLayout(parsed.layout);
    if (!layout) return false;
    // The probe is a temporary device that is never added to the system; its id 0 is one the
    // system does not hand out.
    InputDevice probe(*system, 0, *layout, {}, true);
    return probe.FindControl(parsed.controls) != nullptr;
}

bool OnScreenControl::SendValueToControl(const InputValue& value) {
    const InputControl* control = ResolveControl();
    if (!control) return false;
    _sentNonZero = value.Magnitude() > 0.0f;
    return _system->QueueValue(*control, value, _system->SendTime());
}

bool OnScreenControl::SentDefaultValueToControl() {
    const InputControl* control = ResolveControl();
    if (!control) return false;
    _sentNonZero = false;
    // A half axis is written as one number, so its zero must have one component to pass the size
    // check.
    const int dims = control->Half() != AxisHalf::Whole ? 1 : control->Dims();
    return _system->QueueValue(*control, InputValue::Zero(dims), _system->SendTime());
}

void OnScreenControl::OnDisable() {
    if (_sentNonZero) SentDefaultValueToControl();
}

}  // namespace engine
