#pragma once

#include "engine/input/DeviceLayout.h"

namespace engine {

// The layouts the input system knows from the start.
//
// "Keyboard" (format 'KEYB'): one button per key: "a".."z", "0".."9", "space", "enter", "escape",
// "tab", "backspace", "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
// "upArrow", "downArrow", "leftArrow", "rightArrow", "f1".."f12".
//
// "Gamepad" (format 'GPAD'), buttons named by position so that every maker's pad reads the same:
// "buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder",
// "leftTrigger" and "rightTrigger" (0..1), "start", "select", "leftStickPress", "rightStickPress";
// sticks "leftStick", "rightStick" (y up) and "dpad", all of layout "Stick".
//
// "GravitySensor" (format 'GRAV'): "gravity", a 3-vector in m/s² in the device's own axes.
DeviceLayout KeyboardLayout();
DeviceLayout GamepadLayout();
DeviceLayout GravitySensorLayout();

}  // namespace engine
