#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputValue.h"

namespace engine {

class InputDevice;

// Which part of the stored float a control reads: all of it, or one half of an axis.
enum class AxisHalf { Whole, Positive, Negative };

// One control of a device: a view onto floats in the device's state block. Controls form a tree
// ("stick" with children "x", "y", "up"...); a child reads the same bytes as its parent.
class InputControl {
public:
    InputControl(InputDevice& device, InputControl* parent, std::string name, std::string layout, uint32_t byteOffset,
                 int dims, AxisHalf half);

    InputDevice& Device() const { return *_device; }
    InputControl* Parent() const { return _parent; }
    const std::string& Name() const { return _name; }
    // "<Layout>/stick/x"
    const std::string& Path() const { return _path; }
    const std::string& Layout() const { return _layout; }
    int Dims() const { return _dims; }
    uint32_t ByteOffset() const { return _byteOffset; }
    AxisHalf Half() const { return _half; }
    const std::vector<InputControl*>& Children() const { return _children; }
    InputControl* FindChild(std::string_view name) const;

    InputValue ReadValue() const;
    // The default press point: a control at or beyond half travel counts as pressed.
    static constexpr float kDefaultPressPoint = 0.5f;
    bool IsActuated(float threshold = kDefaultPressPoint) const { return ReadValue().Magnitude() >= threshold; }

private:
    friend class InputDevice;
    InputDevice* _device;
    InputControl* _parent;
    std::string _name;
    std::string _layout;
    std::string _path;
    uint32_t _byteOffset;
    int _dims;
    AxisHalf _half;
    std::vector<InputControl*> _children;
};

}  // namespace engine
