#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/input/DeviceLayout.h"

namespace engine {
class InputControl;
class InputDevice;
class InputSystem;
}  // namespace engine

namespace Scripts::Input::Devices {

// The camera-movement device's state block: the free-look drag as a stick.
struct CameraMovementDeviceState {
    static constexpr uint32_t Format = engine::FourCC('C', 'A', 'M', 'M');
    engine::Vec2 stick{0.0f, 0.0f};  // byte offset 0: x then y, 32-bit floats
};
static_assert(offsetof(CameraMovementDeviceState, stick) == 0 && sizeof(CameraMovementDeviceState) == 8,
              "the state block is two floats at offset 0");

// The game's virtual device for free look. The drag area writes into its stick (path
// "<CameraMovementDevice>/stick"); the on-screen control creates the device when it first sends.
class CameraMovementDevice {
public:
    static constexpr const char* LayoutName = "CameraMovementDevice";

    // Registers the layout "CameraMovementDevice", matched by devices whose interface is "Custom".
    static void Initialize(engine::InputSystem& system);
    static engine::DeviceLayout Layout();

    // Wraps a device of this layout; finds the stick by name.
    explicit CameraMovementDevice(engine::InputDevice& device);

    engine::InputDevice& Device() const { return *_device; }
    // Queues a whole state block at `time`.
    bool QueueState(const CameraMovementDeviceState& state, double time) const;

    const engine::InputControl* stick = nullptr;

private:
    engine::InputDevice* _device;
};

}  // namespace Scripts::Input::Devices
