/*
 * Gives a control its path and reads its value from the device's state block on demand; nothing is
 * cached, so a read reflects the bytes as they are now.
 */
#include "engine/input/InputControl.h"

#include <algorithm>

#include "engine/input/InputDevice.h"
#include "engine/input/InputPath.h"

namespace engine {

InputControl::InputControl(InputDevice& device, InputControl* parent, std::string name, std::string layout,
                           uint32_t byteOffset, int dims, AxisHalf half)
    : _device(&device),
      _parent(parent),
      _name(std::move(name)),
      _layout(std::move(layout)),
      _byteOffset(byteOffset),
      _dims(dims),
      _half(half) {
    _path = parent ? parent->Path() + "/" + _name : "<" + device.LayoutName() + ">/" + _name;
}

InputControl* InputControl::FindChild(std::string_view name) const {
    for (InputControl* child : _children) {
        if (InputPath::NamesEqual(child->Name(), name)) return child;
    }
    return nullptr;
}

InputValue InputControl::ReadValue() const {
    InputValue value = InputValue::Zero(_dims);
    // Components are consecutive 4-byte floats starting at the control's offset.
    for (int i = 0; i < _dims; ++i) value.v[i] = _device->ReadFloat(_byteOffset + 4u * static_cast<uint32_t>(i));
    // A half reports its travel as 0 or more: a stored -0.7 reads as 0 on the positive half and
    // 0.7 on the negative one.
    if (_half == AxisHalf::Positive) value.v.x = std::max(value.v.x, 0.0f);
    if (_half == AxisHalf::Negative) value.v.x = std::max(-value.v.x, 0.0f);
    return value;
}

}  // namespace engine
