/*
 * Builds the device layouts as lists of named controls, each with a byte offset into the device's
 * state block. Buttons take 4 bytes and sticks 8, packed in list order without gaps, so the order
 * of the names decides where each value lies. The state size is the end of the last control.
 */
#include "engine/input/BuiltInLayouts.h"

#include <string>

namespace engine {

namespace {

void AddButtons(DeviceLayout& layout, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // The offset comes from the count before the push, which is right only while everything
        // already in the list is 4 bytes wide.
        layout.controls.push_back({name, "Button", static_cast<uint32_t>(layout.controls.size() * 4), ""});
    }
}

}  // namespace

DeviceLayout KeyboardLayout() {
    DeviceLayout layout{"Keyboard", FourCC('K', 'E', 'Y', 'B'), 0, {}, ""};
    for (char c = 'a'; c <= 'z'; ++c) layout.controls.push_back({std::string(1, c), "Button", 0, ""});
    for (char c = '0'; c <= '9'; ++c) layout.controls.push_back({std::string(1, c), "Button", 0, ""});
    for (int i = 1; i <= 12; ++i) layout.controls.push_back({"f" + std::to_string(i), "Button", 0, ""});
    for (const char* name : {"space", "enter", "escape", "tab", "backspace", "leftShift", "rightShift", "leftCtrl",
                             "rightCtrl", "leftAlt", "rightAlt", "upArrow", "downArrow", "leftArrow", "rightArrow"}) {
        layout.controls.push_back({name, "Button", 0, ""});
    }
    // Offsets are assigned once the list is complete: "a" is at 0, "0" at 104, and the 63 keys
    // take 252 bytes. A key inserted earlier moves all those after it.
    for (size_t i = 0; i < layout.controls.size(); ++i) layout.controls[i].byteOffset = static_cast<uint32_t>(i * 4);
    layout.stateSizeBytes = static_cast<uint32_t>(layout.controls.size() * 4);
    return layout;
}

DeviceLayout GamepadLayout() {
    DeviceLayout layout{"Gamepad", FourCC('G', 'P', 'A', 'D'), 0, {}, "Gamepad"};
    AddButtons(layout, {"buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder",
                        "leftTrigger", "rightTrigger", "start", "select", "leftStickPress", "rightStickPress"});
    // Twelve buttons fill bytes 0 to 47, so the sticks start at 48, 56 and 64 and the state ends
    // at 72.
    uint32_t offset = static_cast<uint32_t>(layout.controls.size() * 4);
    for (const char* name : {"leftStick", "rightStick", "dpad"}) {
        layout.controls.push_back({name, "Stick", offset, "Primary2DMotion"});
        offset += 8;
    }
    layout.stateSizeBytes = offset;
    return layout;
}

DeviceLayout GravitySensorLayout() {
    return DeviceLayout{"GravitySensor", FourCC('G', 'R', 'A', 'V'), 12, {{"gravity", "Vector3", 0, "Gravity"}}, ""};
}

}  // namespace engine
