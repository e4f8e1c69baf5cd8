/*
 * Describes the virtual free-look device to the input system and queues whole state blocks for it.
 * Initialize registers the layout; the wrapper then takes a device that has a control named
 * "stick", and QueueState sends under the same format code the layout declares.
 */
#include "game/input/Devices/CameraMovementDevice.h"

#include "engine/core/Errors.h"
#include "engine/input/InputSystem.h"

namespace Scripts::Input::Devices {

engine::DeviceLayout CameraMovementDevice::Layout() {
    engine::DeviceLayout layout;
    layout.name = LayoutName;
    layout.stateFormat = CameraMovementDeviceState::Format;
    layout.stateSizeBytes = sizeof(CameraMovementDeviceState);
    layout.controls = {{"stick", "Stick", offsetof(CameraMovementDeviceState, stick), "Primary2DMotion"}};
    layout.matchInterface = "Custom";
    return layout;
}

void CameraMovementDevice::Initialize(engine::InputSystem& system) { system.Registry().RegisterLayout(Layout()); }

CameraMovementDevice::CameraMovementDevice(engine::InputDevice& device) : _device(&device) {
    stick = device.FindControl("stick");
    // A wrapper that finishes construction therefore starts with a non-null stick.
    if (!stick) throw engine::ArgumentError("The device " + device.Name() + " has no control \"stick\"");
}

bool CameraMovementDevice::QueueState(const CameraMovementDeviceState& state, double time) const {
    return _device->System().QueueState(*_device, CameraMovementDeviceState::Format, &state, sizeof state, time);
}

}  // namespace Scripts::Input::Devices
