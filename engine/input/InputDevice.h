#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/DeviceLayout.h"
#include "engine/input/InputControl.h"

namespace engine {

class InputSystem;

// One device: a state block laid out by its DeviceLayout and the controls over it. Devices are
// created and owned by the InputSystem; the state changes only through the system's events, so
// actions see every change in order.
class InputDevice {
public:
    InputDevice(InputSystem& system, int id, const DeviceLayout& layout, std::string name, bool isVirtual);
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    InputSystem& System() const { return *_system; }
    int Id() const { return _id; }
    const std::string& Name() const { return _name; }
    const std::string& LayoutName() const { return _layout.name; }
    const DeviceLayout& Layout() const { return _layout; }
    uint32_t StateFormat() const { return _layout.stateFormat; }
    // Created by on-screen controls (or a replay) rather than found on the hardware.
    bool IsVirtual() const { return _isVirtual; }
    // A disabled device takes no events and reads as its rest state.
    bool Enabled() const { return _enabled; }

    // Every control, parents before their children.
    const std::vector<std::unique_ptr<InputControl>>& Controls() const { return _controls; }
    const std::vector<InputControl*>& TopLevelControls() const { return _topLevel; }
    // "stick/x" or "q"; null when the device has no such control.
    InputControl* FindControl(std::string_view relativePath) const;
    InputControl* FindControl(const std::vector<std::string>& names) const;

    float ReadFloat(uint32_t byteOffset) const;
    const std::vector<uint8_t>& State() const { return _state; }
    // Seconds of input time of the last event that reached this device.
    double LastUpdateTime() const { return _lastUpdateTime; }

private:
    friend class InputSystem;
    void WriteFloat(uint32_t byteOffset, float value);
    void AddControl(InputControl* parent, const std::string& name, const std::string& layout, uint32_t offset);

    InputSystem* _system;
    int _id;
    DeviceLayout _layout;
    std::string _name;
    bool _isVirtual;
    bool _enabled = true;
    std::vector<uint8_t> _state;
    std::vector<std::unique_ptr<InputControl>> _controls;
    std::vector<InputControl*> _topLevel;
    double _lastUpdateTime = 0.0;
};

}  // namespace engine
