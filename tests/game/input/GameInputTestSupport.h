#pragma once

#include <string>

#include "tests/engine/input/InputTestSupport.h"
#include "game/input/InputSetup.h"

namespace loamline::test {

// The game's definition from the assets folder on a system with a keyboard, a gamepad and a
// gravity sensor, on a clock the test sets by hand.
struct GameInputRig : InputRig {
    GameInputRig() {
        Scripts::Input::InputSetup::Install(system, std::string(LOAMLINE_SOURCE_DIR) + "/assets");
        pad = &system.AddDevice("Gamepad");
        gravity = &system.AddDevice("GravitySensor");
    }
    float Value(const char* action) { return Action(action)->ReadValue<float>(); }
    engine::Vec2 Vector(const char* action) { return Action(action)->ReadValue<engine::Vec2>(); }

    engine::InputDevice* pad = nullptr;
    engine::InputDevice* gravity = nullptr;
};

}  // namespace loamline::test
