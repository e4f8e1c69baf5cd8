#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A state block's format code: four characters packed first-byte-lowest, so the bytes of the
// code in memory read as the characters in order.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// The kinds of control a layout can declare. Each kind stores 32-bit floats at its byte offset:
//   "Button"  one float, 0 released .. 1 fully pressed (analog triggers use the same kind)
//   "Axis"    one float, usually -1..1
//   "Stick"   two floats x, y with sub-controls x, y, up, down, left, right (the half axes read
//             max(y, 0), max(-y, 0), max(-x, 0), max(x, 0))
//   "Vector2" two floats with sub-controls x, y
//   "Vector3" three floats with sub-controls x, y, z
struct ControlLayout {
    std::string name;
    std::string layout;
    uint32_t byteOffset = 0;
    std::string usage;  // what the control is for ("Primary2DMotion"); informative only
};

// A device layout: the named controls laid over one state block. Registered by name with the
// input system; a device is created from a layout.
struct DeviceLayout {
    std::string name;
    uint32_t stateFormat = 0;  // format code a state event for this device must carry
    uint32_t stateSizeBytes = 0;
    std::vector<ControlLayout> controls;
    // Devices described with this interface name are created with this layout (empty: none).
    std::string matchInterface;
};

// How a backend describes a device it found, for matching against layouts.
struct DeviceDescription {
    std::string interfaceName;
    std::string product;
};

}  // namespace engine
