/*
 * Sizes a device's state block and builds the tree of controls that read from it. The constructor
 * works out the size from the layout, then AddControl creates the declared controls and, for
 * sticks and vectors, children that view the parent's bytes. FindControl walks that tree by name,
 * and ReadFloat and WriteFloat copy floats out of and into the block. Controls point back to their
 * device, so the device must stay at one address while they are in use.
 */
#include "engine/input/InputDevice.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputPath.h"

namespace engine {

namespace {

// Number of floats a layout takes. Names it does not know also give 1, which is why the
// constructor checks those separately.
int DimsOf(const std::string& layout) {
    if (layout == "Stick" || layout == "Vector2") return 2;
    if (layout == "Vector3") return 3;
    return 1;
}

}  // namespace

InputDevice::InputDevice(InputSystem& system, int id, const DeviceLayout& layout, std::string name, bool isVirtual)
    : _system(&system), _id(id), _layout(layout), _name(std::move(name)), _isVirtual(isVirtual) {
    uint32_t size = layout.stateSizeBytes;
    for (const ControlLayout& control : layout.controls) {
        // A one-float control must be a Button or an Axis; the layouts with more floats are the
        // ones DimsOf knows by name.
        if (control.layout != "Button" && control.layout != "Axis" && DimsOf(control.layout) == 1) {
            throw ArgumentError(Format("Device layout {0}: control {1} has unknown layout \"{2}\"", layout.name,
                                       control.name, control.layout));
        }
        // The block grows to fit controls that reach past the declared size: with 8 bytes
        // declared, a Stick at offset 4 needs 4 + 2 * 4 = 12.
        size = std::max(size, control.byteOffset + 4u * static_cast<uint32_t>(DimsOf(control.layout)));
    }
    _state.assign(size, 0);
    for (const ControlLayout& control : layout.controls) AddControl(nullptr, control.name, control.layout, control.byteOffset);
}

void InputDevice::AddControl(InputControl* parent, const std::string& name, const std::string& layout,
                             uint32_t offset) {
    _controls.push_back(
        std::make_unique<InputControl>(*this, parent, name, layout, offset, DimsOf(layout), AxisHalf::Whole));
    // The control itself is on the heap, so this pointer stays valid when adding children makes
    // the vector reallocate.
    InputControl* control = _controls.back().get();
    if (parent) {
        parent->_children.push_back(control);
    } else {
        _topLevel.push_back(control);
    }
    auto addHalf = [&](const char* childName, uint32_t childOffset, AxisHalf half) {
        _controls.push_back(std::make_unique<InputControl>(*this, control, childName, "Button", childOffset, 1, half));
        control->_children.push_back(_controls.back().get());
    };
    const int dims = DimsOf(layout);
    if (dims >= 2) {
        static const char* const kAxes[] = {"x", "y", "z"};
        for (int i = 0; i < dims; ++i) AddControl(control, kAxes[i], "Axis", offset + 4u * static_cast<uint32_t>(i));
    }
    // Both directions of an axis share one float. For a stick at offset 8, left and right read the
    // x float at 8, up and down the y float at 12.
    if (layout == "Stick") {
        addHalf("up", offset + 4, AxisHalf::Positive);
        addHalf("down", offset + 4, AxisHalf::Negative);
        addHalf("left", offset, AxisHalf::Negative);
        addHalf("right", offset, AxisHalf::Positive);
    }
}

// Splits at slashes, so "stick/x" becomes "stick" and "x". A slash at the end adds no name.
InputControl* InputDevice::FindControl(std::string_view relativePath) const {
    std::vector<std::string> names;
    while (!relativePath.empty()) {
        const size_t slash = relativePath.find('/');
        names.emplace_back(relativePath.substr(0, slash));
        if (slash == std::string_view::npos) break;
        relativePath = relativePath.substr(slash + 1);
    }
    return FindControl(names);
}

InputControl* InputDevice::FindControl(const std::vector<std::string>& names) const {
    if (names.empty()) return nullptr;
    InputControl* found = nullptr;
    // The scan does not stop at a match, so of two top-level controls with equal names the later
    // one is found.
    for (InputControl* control : _topLevel) {
        if (InputPath::NamesEqual(control->Name(), names[0])) found = control;
    }
    for (size_t i = 1; found && i < names.size(); ++i) found = found->FindChild(names[i]);
    return found;
}

float InputDevice::ReadFloat(uint32_t byteOffset) const {
    // A disabled device reads as 0 while its stored bytes stay as they are. An offset past the
    // block also gives 0.
    if (!_enabled || byteOffset + 4 > _state.size()) return 0.0f;
    float value;
    // The block is raw bytes and an offset need not be aligned for a float, hence memcpy instead
    // of a pointer cast.
    std::memcpy(&value, _state.data() + byteOffset, sizeof value);
    return value;
}

void InputDevice::WriteFloat(uint32_t byteOffset, float value) {
    if (byteOffset + 4 > _state.size()) return;
    std::memcpy(_state.data() + byteOffset, &value, sizeof value);
}

}  // namespace engine
