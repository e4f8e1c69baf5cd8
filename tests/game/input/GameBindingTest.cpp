/*
 * Feeds timestamped control values through the game's input definition and checks what the actions
 * report. A value set on a control path passes the binding's processors, then the action's own,
 * and is read back by action path; actions that fire rather than hold a value are followed with a
 * PhaseLog. Times within a test only move forward, because the tap interactions measure the gaps
 * between events. The later tests pin down the definition itself: its bindings, their order, and
 * the error raised when the game's own processors are not registered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/input/GameInputTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/input/InputDefinition.h"
#include "game/input/Devices/CameraMovementDevice.h"
#include "game/input/RidingSettings.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using loamline::test::GameInputRig;
using loamline::test::PhaseLog;
using Scripts::Input::InputSetup;

constexpr float g = 9.80665f;
constexpr float kDeg = 3.14159265f / 180.0f;

// Tilt steering: reading -> angle -> clamp ±30 -> /30 -> dead zone 0.1..1. A reading of
// g·sin(θ) is a tilt of -θ (GravityToAngle gives -asin), so positive θ steers left.
TEST(GameBindingTest, TiltSteeringThroughTheWholeChain) {
    // The tilt in degrees and the steer value expected once the dead zone has been rescaled.
    struct Case {
        float tiltDegrees;
        float steer;
    };
    GameInputRig rig;
    double t = 0.0;
    // At 4.5° the share is 4.5 / 30 = 0.15, and (0.15 - 0.1) / 0.9 gives 0.0556. At 15° it is (0.5
    // - 0.1) / 0.9 = 0.444. From 30° on the clamp holds the result at a full 1, and 90° also tries
    // the end of the arcsine's range.
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 0}, Case{-3, 0}, Case{4.5f, -0.05f / 0.9f},
                          Case{15, -0.4f / 0.9f}, Case{-15, 0.4f / 0.9f}, Case{30, -1}, Case{-30, 1}, Case{60, -1},
                          Case{90, -1}}) {
        // Each reading gets a later time than the one before it.
        t += 0.1;
        // The binding reads only gravity/y, so the other two components can stay fixed whatever
        // the tilt.
        rig.Set("<GravitySensor>/gravity", Vec3(0.0f, g * std::sin(c.tiltDegrees * kDeg), -1.0f), t);
        // ±3° sits exactly on the dead zone's edge; arcsine rounding may leave a few 1e-7 over it.
        EXPECT_NEAR(rig.Value("Bike/Steer"), c.steer, 1e-5f) << c.tiltDegrees;
    }
}

TEST(GameBindingTest, KeyboardAxesGiveWholeSteps) {
    GameInputRig rig;
    rig.Set("<Keyboard>/leftArrow", 1.0f, 0.1);
    EXPECT_EQ(rig.Value("Bike/Steer"), -1.0f);
    // The left arrow is still down, so both sides of the axis are pressed and cancel out.
    // Releasing left afterwards lets the held right arrow take over without a new press.
    rig.Set("<Keyboard>/rightArrow", 1.0f, 0.2);
    EXPECT_EQ(rig.Value("Bike/Steer"), 0.0f);
    rig.Set("<Keyboard>/leftArrow", 0.0f, 0.3);
    EXPECT_EQ(rig.Value("Bike/Steer"), 1.0f);
    rig.Set("<Keyboard>/upArrow", 1.0f, 0.4);
    EXPECT_EQ(rig.Value("Bike/Pedal"), 1.0f);
    // Same pattern on the pedal axis: up is still held here, so the sum is 0 until it is released.
    rig.Set("<Keyboard>/downArrow", 1.0f, 0.5);
    EXPECT_EQ(rig.Value("Bike/Pedal"), 0.0f);
    rig.Set("<Keyboard>/upArrow", 0.0f, 0.6);
    EXPECT_EQ(rig.Value("Bike/Pedal"), -1.0f);
}

TEST(GameBindingTest, GamepadSteeringPassesTheDeadZoneOnly) {
    GameInputRig rig;
    rig.Set("<Gamepad>/rightStick/x", 0.55f, 0.1);
    // The stick binding has no processors of its own, only the action's dead zone: (0.55 - 0.1) /
    // (1 - 0.1) = 0.5.
    EXPECT_NEAR(rig.Value("Bike/Steer"), 0.5f, 1e-6f);
    rig.Set("<Gamepad>/rightStick/x", 0.05f, 0.2);
    EXPECT_EQ(rig.Value("Bike/Steer"), 0.0f);
    // The dead zone works on the magnitude and keeps the sign, so full left is exactly -1.
    rig.Set("<Gamepad>/rightStick/x", -1.0f, 0.3);
    EXPECT_EQ(rig.Value("Bike/Steer"), -1.0f);
}

TEST(GameBindingTest, AirControlFromStickAndKeys) {
    GameInputRig rig;
    // (0.6, 0.8) on the rim -> (0.75, 1) on the square -> per-axis dead zone 0.2.
    rig.Set("<Gamepad>/leftStick", Vec2(0.6f, 0.8f), 0.1);
    // Each axis is rescaled on its own: (0.75 - 0.2) / (1 - 0.2) = 0.6875, while y is already at
    // the square's edge and stays 1.
    EXPECT_NEAR(rig.Vector("Bike/Air control").x, 0.6875f, 1e-5f);
    EXPECT_NEAR(rig.Vector("Bike/Air control").y, 1.0f, 1e-5f);
    rig.Set("<Gamepad>/leftStick", Vec2(0.1f, 0.9f), 0.2);
    EXPECT_EQ(rig.Vector("Bike/Air control").x, 0.0f);  // straight forward gives no sideways input
    rig.Set("<Keyboard>/w", 1.0f, 0.3);
    rig.Set("<Keyboard>/d", 1.0f, 0.4);
    // Two keys give the full corner (1, 1) and not a diagonal of length 1. The stick is still held
    // at (0.1, 0.9), yet the keys' value is the one reported.
    EXPECT_EQ(rig.Vector("Bike/Air control"), Vec2(1.0f, 1.0f));
    // W is released before S is pressed, and D before A, so that opposite keys never overlap and
    // cancel.
    rig.Set("<Keyboard>/w", 0.0f, 0.5);
    rig.Set("<Keyboard>/s", 1.0f, 0.6);
    rig.Set("<Keyboard>/d", 0.0f, 0.7);
    rig.Set("<Keyboard>/a", 1.0f, 0.8);
    EXPECT_EQ(rig.Vector("Bike/Air control"), Vec2(-1.0f, -1.0f));
}

TEST(GameBindingTest, CameraMovementNegatesX) {
    GameInputRig rig;
    engine::InputDevice& device = rig.system.VirtualDevice(Scripts::Input::Devices::CameraMovementDevice::LayoutName);
    Scripts::Input::Devices::CameraMovementDevice camera(device);
    ASSERT_NE(camera.stick, nullptr);
    // QueueState only queues the event; the action shows it after Advance has moved the rig to
    // that time. Set needs no such extra call.
    EXPECT_TRUE(camera.QueueState({Vec2(0.3f, -0.2f)}, 0.1));
    rig.Advance(0.1);
    EXPECT_EQ(rig.Vector("Camera/Movement"), Vec2(-0.3f, -0.2f));
    // Writing the x axis alone leaves the stick's y at the -0.2 queued before. The action still
    // reports the whole vector, with only x negated.
    rig.Set("<CameraMovementDevice>/stick/x", -0.5f, 0.2);
    EXPECT_EQ(rig.Vector("Camera/Movement"), Vec2(0.5f, -0.2f));
}

TEST(GameBindingTest, SettingsOverrideTheDeadZones) {
    GameInputRig rig;
    // Replaces the lower edge 0.1 on the steering action, so the stick's share becomes (0.65 -
    // 0.3) / 0.7 = 0.5.
    Scripts::Input::RidingSettings::ApplyTiltDeadzone(&rig.system, 0.3f);
    rig.Set("<Gamepad>/rightStick/x", 0.25f, 0.1);
    EXPECT_EQ(rig.Value("Bike/Steer"), 0.0f);
    rig.Set("<Gamepad>/rightStick/x", 0.65f, 0.2);
    EXPECT_NEAR(rig.Value("Bike/Steer"), 0.5f, 1e-6f);
    // The tilt binding shares the action's dead zone: 6° is 0.2 normalised, now inside it.
    rig.Set("<Gamepad>/rightStick/x", 0.0f, 0.3);
    // With the definition's own edge of 0.1 this tilt would steer by (0.2 - 0.1) / 0.9 = 0.11, so
    // the 0 shows that the override reaches this binding too. The stick was returned to rest first
    // so that it cannot supply the value.
    rig.Set("<GravitySensor>/gravity", Vec3(0.0f, g * std::sin(-6.0f * kDeg), 0.0f), 0.4);
    EXPECT_EQ(rig.Value("Bike/Steer"), 0.0f);

    // The air control has a separate setting: (0.75 - 0.5) / 0.5 = 0.5, where the default edge of
    // 0.2 would give 0.6875. The input lies on one axis, so mapping to the square leaves it
    // unchanged.
    Scripts::Input::RidingSettings::ApplyStickDeadzone(&rig.system, 0.5f);
    rig.Set("<Gamepad>/leftStick", Vec2(0.0f, 0.75f), 0.5);
    EXPECT_NEAR(rig.Vector("Bike/Air control").y, 0.5f, 1e-6f);
}

// The down arrow is bound both to the pedal's negative side and to the wheel lock. One press held
// for a full second must brake but not satisfy the lock's double tap.
TEST(GameBindingTest, SinglePressOfDownBrakesWithoutLocking) {
    GameInputRig rig;
    PhaseLog lock;
    // The log is attached before the first press; otherwise phases raised by that press would go
    // unrecorded.
    lock.Watch(rig.Action("Bike/Wheel lock"));
    rig.Set("<Keyboard>/downArrow", 1.0f, 0.0);
    EXPECT_EQ(rig.Value("Bike/Pedal"), -1.0f);
    rig.Set("<Keyboard>/downArrow", 0.0f, 1.0);
    // Other phases may appear while the interaction waits for a second tap; only Performed would
    // mean that the wheel locked.
    for (engine::InputActionPhase phase : lock.phases) EXPECT_NE(phase, engine::InputActionPhase::Performed);
}

TEST(GameBindingTest, AGamepadAloneCanRide) {
    GameInputRig rig;
    PhaseLog log;
    for (const char* path : {"Bike/Jump", "Bike/Ground tricks", "Bike/Wheel lock", "Camera/Cycle", "Spawn/Respawn",
                             "Spawn/SetMarker", "Spawn/RespawnToMarker", "Spawn/Rollback"}) {
        log.Watch(rig.Action(path));
    }
    // Looks through the whole history since the log began, so it tells that an action fired at
    // some time, not that it fired last. The space before Performed ends the path, which keeps
    // Spawn/Respawn from matching Spawn/RespawnToMarker.
    auto performed = [&](const std::string& path) {
        for (const std::string& entry : log.entries) {
            if (entry.rfind(path + " Performed", 0) == 0) return true;
        }
        return false;
    };
    // The triggers form the two sides of the pedal axis. Each is let go before the other is
    // pulled, as both together would offset each other.
    rig.Set("<Gamepad>/rightTrigger", 0.8f, 0.1);
    EXPECT_NEAR(rig.Value("Bike/Pedal"), 0.8f, 1e-6f);
    rig.Set("<Gamepad>/rightTrigger", 0.0f, 0.2);
    rig.Set("<Gamepad>/leftTrigger", 1.0f, 0.3);
    EXPECT_EQ(rig.Value("Bike/Pedal"), -1.0f);
    rig.Set("<Gamepad>/leftTrigger", 0.0f, 0.4);
    // Jump: tap, press again and hold for a second.
    rig.Set("<Gamepad>/buttonSouth", 1.0f, 1.0);
    // The first tap lasts 0.05 s and the second press follows 0.05 s later, both well under the
    // interaction's TapDelay of 0.2.
    rig.Set("<Gamepad>/buttonSouth", 0.0f, 1.05);
    rig.Set("<Gamepad>/buttonSouth", 1.0f, 1.1);
    rig.Set("<Gamepad>/buttonSouth", 0.0f, 2.1);
    EXPECT_TRUE(performed("Bike/Jump"));
    // One press is enough on the gamepad, whereas the keyboard binding for this action carries a
    // MultiTap.
    rig.Set("<Gamepad>/buttonWest", 1.0f, 3.0);
    EXPECT_TRUE(performed("Bike/Ground tricks"));
    rig.Set("<Gamepad>/buttonEast", 1.0f, 4.0);
    rig.Set("<Gamepad>/buttonEast", 0.0f, 4.05);
    // The button stays down from here on: the lock must report Performed during the second hold,
    // without waiting for its release.
    rig.Set("<Gamepad>/buttonEast", 1.0f, 4.1);
    EXPECT_TRUE(performed("Bike/Wheel lock"));
    rig.Set("<Gamepad>/rightShoulder", 1.0f, 5.0);
    EXPECT_TRUE(performed("Camera/Cycle"));
    rig.Set("<Gamepad>/select", 1.0f, 6.0);
    EXPECT_TRUE(performed("Spawn/Respawn"));
    // Three directions of one pad serve three actions. The pad jumps from one direction to the
    // next without a rest in the centre, so each direction has to register as a press by itself.
    rig.Set("<Gamepad>/dpad", Vec2(0.0f, 1.0f), 7.0);
    EXPECT_TRUE(performed("Spawn/SetMarker"));
    rig.Set("<Gamepad>/dpad", Vec2(0.0f, -1.0f), 8.0);
    EXPECT_TRUE(performed("Spawn/RespawnToMarker"));
    rig.Set("<Gamepad>/dpad", Vec2(-1.0f, 0.0f), 9.0);
    EXPECT_TRUE(performed("Spawn/Rollback"));
}

// The listed bindings, in order and unchanged, come first on every action.
TEST(GameBindingTest, ListedBindingsComeFirstAndUnchanged) {
    // One action and the bindings it must begin with, as plain text to compare field by field.
    struct Listed {
        const char* action;
        std::vector<std::vector<std::string>> bindings;  // name, path, processors, interactions
    };
    // Upper and lower case count: the pedal's parts are Negative and Positive, the steering's
    // negative and positive. A composite's parts stand directly after its header entry.
    const std::vector<Listed> table = {
        {"Bike/Pedal",
         {{"1D Axis", "1DAxis", "", ""}, {"Negative", "<Keyboard>/downArrow", "", ""}, {"Positive", "<Keyboard>/upArrow", "", ""}}},
        {"Bike/Air control",
         {{"Air control", "2DVector(mode=1)", "", ""},
          {"up", "<Keyboard>/w", "", ""},
          {"down", "<Keyboard>/s", "", ""},
          {"left", "<Keyboard>/a", "", ""},
          {"right", "<Keyboard>/d", "", ""},
          {"", "<Gamepad>/leftStick", "MapToSquare,PerAxisStickDeadZone", ""}}},
        {"Bike/Jump", {{"", "<Keyboard>/q", "", ""}}},
        {"Bike/Wheel lock", {{"", "<Keyboard>/downArrow", "", ""}}},
        {"Bike/Ground tricks", {{"", "<Keyboard>/e", "", "MultiTap"}}},
        {"Bike/Steer",
         {{"1D Axis", "1DAxis", "", ""},
          {"negative", "<Keyboard>/leftArrow", "", ""},
          {"positive", "<Keyboard>/rightArrow", "", ""},
          {"", "<GravitySensor>/gravity/y", "GravityToAngle,Clamp(min=-30,max=30),Normalize(min=-30,max=30)", ""},
          {"", "<Gamepad>/rightStick/x", "", ""}}},
        {"Camera/Cycle", {{"", "<Keyboard>/c", "", ""}}},
        {"Camera/Movement", {{"", "<CameraMovementDevice>/stick", "InvertVector2(invertY=false)", ""}}},
        {"Spawn/Respawn", {{"", "<Keyboard>/7", "", ""}}},
        {"Spawn/SetMarker", {{"", "<Keyboard>/9", "", ""}}},
        {"Spawn/RespawnToMarker", {{"", "<Keyboard>/8", "", "Tap"}}},
        {"Spawn/Rollback", {{"", "<Keyboard>/r", "", "Tap"}}},
    };
    GameInputRig rig;
    for (const Listed& listed : table) {
        engine::InputAction* action = rig.Action(listed.action);
        // The fatal checks here guard the pointer and the index used below; a failure ends the
        // test instead of reading past the bindings.
        ASSERT_NE(action, nullptr) << listed.action;
        const auto& bindings = action->Bindings();
        ASSERT_GE(bindings.size(), listed.bindings.size()) << listed.action;
        for (size_t i = 0; i < listed.bindings.size(); ++i) {
            EXPECT_EQ(bindings[i].name, listed.bindings[i][0]) << listed.action << " " << i;
            EXPECT_EQ(bindings[i].path, listed.bindings[i][1]) << listed.action << " " << i;
            EXPECT_EQ(bindings[i].processors, listed.bindings[i][2]) << listed.action << " " << i;
            EXPECT_EQ(bindings[i].interactions, listed.bindings[i][3]) << listed.action << " " << i;
            EXPECT_TRUE(bindings[i].groups.empty());
        }
        // Whatever follows the listed bindings may only be a gamepad control or the header of an
        // axis composite. An extra keyboard binding would fail here.
        for (size_t i = listed.bindings.size(); i < bindings.size(); ++i) {
            EXPECT_EQ(bindings[i].path.rfind("<Gamepad>/", 0) == 0 || bindings[i].path == "1DAxis", true)
                << listed.action << " appends " << bindings[i].path;
        }
    }
    // The maps and actions in their order, with their kinds, processors and interactions.
    const auto& maps = rig.system.Actions()->Maps();
    // Fatal for the same reason: the three lines below index the list directly.
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0]->Name(), "Bike");
    EXPECT_EQ(maps[1]->Name(), "Camera");
    EXPECT_EQ(maps[2]->Name(), "Spawn");
    std::vector<std::string> names;
    // Paths are gathered across the maps, so this one comparison fixes the order of the maps as
    // well as the order of actions inside each.
    for (engine::InputAction* action : rig.system.Actions()->AllActions()) names.push_back(action->Path());
    EXPECT_EQ(names, (std::vector<std::string>{"Bike/Pedal", "Bike/Air control", "Bike/Jump", "Bike/Wheel lock",
                                               "Bike/Ground tricks", "Bike/Steer", "Camera/Cycle", "Camera/Movement",
                                               "Spawn/Respawn", "Spawn/SetMarker", "Spawn/RespawnToMarker",
                                               "Spawn/Rollback"}));
    EXPECT_EQ(rig.Action("Bike/Jump")->Data().interactions, "DoubleSlowTap(TapDelay=0.2)");
    EXPECT_EQ(rig.Action("Bike/Wheel lock")->Data().interactions, "DoubleTapHold(TapDelay=0.2)");
    // This is the 0.1 to 1 range behind the divisions by 0.9 in the steering tests; changing it
    // here shifts their expected values.
    EXPECT_EQ(rig.Action("Bike/Steer")->Data().processors, "AxisDeadzone(min=0.1,max=1)");
    EXPECT_EQ(rig.Action("Camera/Cycle")->Data().interactions, "Press");
    EXPECT_EQ(rig.Action("Camera/Movement")->Type(), engine::InputActionType::Value);
    // With this flag, enabling the action picks up a control that is already held, with no new
    // event needed.
    EXPECT_TRUE(rig.Action("Camera/Movement")->Data().initialStateCheck);
    EXPECT_EQ(rig.Action("Bike/Pedal")->Type(), engine::InputActionType::PassThrough);
}

TEST(GameBindingTest, DefinitionNeedsTheGameRegistrations) {
    // An input system without the game's setup does not know the processors that the definition
    // names.
    engine::InputSystem bare;
    try {
        engine::LoadInputDefinition(bare, std::string(LOAMLINE_SOURCE_DIR) + "/assets/Inputs.json");
        // Reached only if loading succeeds, which would mean that an unknown processor had been
        // accepted.
        FAIL();
    } catch (const engine::DataError& error) {
        const std::string message = error.what();
        // The message has to lead a person editing the data to the spot: the file, the map and the
        // unknown name.
        EXPECT_NE(message.find("Inputs.json"), std::string::npos) << message;
        EXPECT_NE(message.find("map \"Bike\""), std::string::npos) << message;
        EXPECT_NE(message.find("MapToSquare"), std::string::npos) << message;
    }
}

}  // namespace
