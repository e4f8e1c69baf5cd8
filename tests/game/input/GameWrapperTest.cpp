/*
 * Covers the typed wrapper around the game's input definition, the checks made on that definition
 * at start, and a replayed ride through it. The wrapper tests share a fixture with a bare system
 * and a keyboard, and build Inputs from the embedded text or from a damaged copy. The file tests
 * write edited copies of Inputs.json to a temporary folder and expect the install to fail with a
 * message naming the fault. The ride feeds one recording through two fresh rigs and compares every
 * callback, so state carried over between runs or a dependence on real time would show.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/game/input/GameInputTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/input/InputReplay.h"
#include "engine/input/InputAction.h"
#include "game/input/GameActions.h"
#include "game/input/Inputs.h"

namespace {

using loamline::test::GameInputRig;
using Scripts::Input::Inputs;

// Records each call as the action and its phase, so a test can check both the order of calls and
// how many reached this receiver. It must outlive its registration, because the wrapper is handed
// its address.
struct CameraCalls : Scripts::Input::ICameraActions {
    std::vector<std::string> calls;
    void OnCycle(const engine::InputActionContext& c) override { calls.push_back(std::string("Cycle ") + ToString(c.phase)); }
    void OnMovement(const engine::InputActionContext& c) override {
        calls.push_back(std::string("Movement ") + ToString(c.phase));
    }
};

// Registers the game's input types by hand and does not go through Install, so that each test can
// build its own Inputs from whichever text it needs. The registration comes first because the
// definition names custom interactions and processors that have to be known when it is read.
struct WrapperFixture : ::testing::Test {
    WrapperFixture() {
        engine::Log::Instance().SetEcho(false);
        Scripts::Input::InputSetup::RegisterAll(system);
        keyboard = &system.AddDevice("Keyboard");
    }
    // Queues a press at t and the release 0.05 s later, then handles both in a single update.
    // Successive calls in one test use rising times: 0.1, 0.5, 0.9.
    void PressC(double t) {
        system.QueueValue("<Keyboard>/c", engine::InputValue::Float(1), t);
        system.QueueValue("<Keyboard>/c", engine::InputValue::Float(0), t + 0.05);
        system.Update(t + 0.05);
    }
    engine::InputSystem system;
    engine::InputDevice* keyboard = nullptr;
};

TEST_F(WrapperFixture, AccessorsReachEveryAction) {
    Inputs inputs(system);
    EXPECT_EQ(inputs.Bike().Get().Name(), "Bike");
    EXPECT_EQ(inputs.Bike().Aircontrol()->Name(), "Air control");
    EXPECT_EQ(inputs.Bike().Groundtricks()->Name(), "Ground tricks");
    EXPECT_EQ(inputs.Bike().Wheellock()->Name(), "Wheel lock");
    EXPECT_EQ(inputs.Camera().Movement()->Name(), "Movement");
    EXPECT_EQ(inputs.Spawn().RespawnToMarker()->Name(), "RespawnToMarker");
    // The total spans the Bike, Camera and Spawn maps together, so adding an action to the
    // definition means changing this number.
    EXPECT_EQ(inputs.Actions().size(), 12u);
    EXPECT_TRUE(inputs.Contains(inputs.Spawn().Rollback()));
    EXPECT_EQ(inputs.FindAction("Bike/Jump"), inputs.Bike().Jump());
    EXPECT_EQ(inputs.FindAction(inputs.Bike().Jump()->Id()), inputs.Bike().Jump());
    EXPECT_EQ(inputs.FindAction("Bike/Nope"), nullptr);
    EXPECT_THROW(inputs.FindAction("Bike/Nope", true), engine::NotFoundError);
    engine::InputAction* found = nullptr;
    // A mask with only its path filled in matches on the path alone. The call returns the
    // binding's index, here 0, and passes back the action that owns it through the second
    // argument.
    engine::InputBindingData mask;
    mask.path = "<Keyboard>/q";
    EXPECT_EQ(inputs.FindBinding(mask, found), 0);
    EXPECT_EQ(found, inputs.Bike().Jump());
    EXPECT_TRUE(inputs.controlSchemes().empty());
    // Maps start out disabled, and enabling goes through the wrapper to the map itself.
    EXPECT_FALSE(inputs.Camera().enabled());
    inputs.Camera().Enable();
    EXPECT_TRUE(inputs.Camera().enabled());
    // The camera accessor converts to the plain map by reference. Comparing addresses shows that
    // it yields the same map as Get, not a copy.
    engine::InputActionMap& map = inputs.Camera();
    EXPECT_EQ(&map, &inputs.Camera().Get());
}

TEST_F(WrapperFixture, CallbacksAddRemoveAndSet) {
    Inputs inputs(system);
    inputs.Enable();
    CameraCalls a, b;
    inputs.Camera().AddCallbacks(&a);
    inputs.Camera().AddCallbacks(&a);  // once only
    inputs.Camera().AddCallbacks(nullptr);
    // One subscription after three calls: neither the repeated receiver nor the null one added
    // anything.
    EXPECT_EQ(inputs.Camera().Cycle()->OnStarted().Count(), 1u);
    PressC(0.1);
    // Cycle performs on the press and stays silent on release, so each PressC adds exactly two
    // calls. The counts below build on that.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"Cycle Started", "Cycle Performed"}));
    inputs.Camera().AddCallbacks(&b);
    inputs.Camera().RemoveCallbacks(&a);
    // Only b is left on both actions. Checking a different phase on Movement shows that adding and
    // removing cover more than the one callback that PressC exercises.
    EXPECT_EQ(inputs.Camera().Cycle()->OnPerformed().Count(), 1u);
    EXPECT_EQ(inputs.Camera().Movement()->OnCanceled().Count(), 1u);
    PressC(0.5);
    EXPECT_EQ(a.calls.size(), 2u);
    EXPECT_EQ(b.calls.size(), 2u);
    inputs.Camera().AddCallbacks(&a);
    // Setting replaces the whole list, even when the receiver is already on it. The next press
    // takes a from 2 to 4 calls and not to 6, so a is registered once, while b stays at 2.
    inputs.Camera().SetCallbacks(&a);  // drops b
    PressC(0.9);
    EXPECT_EQ(a.calls.size(), 4u);
    EXPECT_EQ(b.calls.size(), 2u);
    inputs.Dispose();
    EXPECT_EQ(inputs.asset(), nullptr);
}

TEST_F(WrapperFixture, MissingActionFailsNamingIt) {
    std::string text(Inputs::EmbeddedDefinition());
    const std::string from = "\"name\": \"Rollback\"";
    const size_t at = text.find(from);
    // Without this guard a change in the embedded text's spacing would pass npos to replace, which
    // throws out_of_range and hides the real cause.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), "\"name\": \"Rollbak\"");
    // The binding naming "Rollback" fails first, at the definition's own check.
    try {
        Inputs inputs(system, text, "Inputs.json");
        FAIL();
    } catch (const engine::DataError& error) {
        // The misspelt "Rollbak" does not contain "Rollback", so a match proves that the message
        // names the action that was looked for.
        EXPECT_NE(std::string(error.what()).find("Rollback"), std::string::npos) << error.what();
    }
}

TEST_F(WrapperFixture, MissingMapFailsNamingIt) {
    // The Bike map is present but empty, and the Camera and Spawn maps are absent. The error names
    // the first action the wrapper fails to find, Bike/Pedal, before it gets to the absent maps.
    const std::string text = R"j({"name":"Inputs","maps":[{"name":"Bike","actions":[],"bindings":[]}]})j";
    try {
        Inputs inputs(system, text, "Inputs.json");
        FAIL();
    } catch (const engine::DataError& error) {
        EXPECT_NE(std::string(error.what()).find("Bike/Pedal"), std::string::npos) << error.what();
    }
}

TEST(InputsFileTest, TruncatedFileFailsNamingTheFile) {
    std::ifstream in(std::string(LOAMLINE_SOURCE_DIR) + "/assets/Inputs.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "loamline-input-test";
    std::filesystem::create_directories(folder);
    // Half of the text leaves the outer JSON object unclosed, so parsing must fail. The unnamed
    // stream is destroyed at the end of this statement, which flushes and closes the file before
    // Install reads it.
    std::ofstream(folder / "Inputs.json") << text.substr(0, text.size() / 2);
    engine::InputSystem system;
    try {
        Scripts::Input::InputSetup::Install(system, folder);
        FAIL();
    } catch (const engine::DataError& error) {
        EXPECT_NE(std::string(error.what()).find("Inputs.json"), std::string::npos) << error.what();
    }
    std::filesystem::remove_all(folder);
}

// The game's definition with one thing taken out or set wrong: the start fails naming it.
TEST(InputsFileTest, WhatTheGameNeedsOfTheDefinitionIsCheckedAtStart) {
    std::ifstream in(std::string(LOAMLINE_SOURCE_DIR) + "/assets/Inputs.json");
    const nlohmann::json original = nlohmann::json::parse(in);
    // Returns a reference into root, so callers edit the document itself; the explicit return type
    // is needed, as a plain auto would return a copy. Throwing on an unknown name keeps a case
    // from passing over an edit that changed nothing.
    auto map = [](nlohmann::json& root, const std::string& name) -> nlohmann::json& {
        for (nlohmann::json& m : root["maps"]) {
            if (m["name"] == name) return m;
        }
        throw std::runtime_error("no map " + name);
    };
    auto action = [&](nlohmann::json& root, const std::string& mapName, const std::string& name) -> nlohmann::json& {
        for (nlohmann::json& a : map(root, mapName)["actions"]) {
            if (a["name"] == name) return a;
        }
        throw std::runtime_error("no action " + name);
    };
    // Removes the bindings of one action. The array is flat: a composite's head comes first and
    // its parts follow, marked isPartOfComposite.
    auto dropBindings = [&](nlohmann::json& root, const std::string& mapName, const std::string& name) {
        nlohmann::json& bindings = map(root, mapName)["bindings"];
        nlohmann::json kept = nlohmann::json::array();
        bool inComposite = false;
        for (const nlohmann::json& b : bindings) {
            const bool part = b.value("isPartOfComposite", false);
            // Only a head or a plain binding decides; parts share the fate of the entry before
            // them. Dropping Pedal thus removes its head and the parts after it, until the next
            // entry that is not a part. Left behind, those parts would attach to another head or
            // to none.
            if (!part) inComposite = b.value("action", "") == name;
            if (!inComposite) kept.push_back(b);
        }
        bindings = kept;
    };
    // The fragment is matched anywhere in the error text, so it can leave out wording that does
    // not matter to the case, such as the rest of a range after "is outside 0".
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        const char* fragment;
    };
    // The number cases cover different limits: 1e39 fits a double but not a float, whose largest
    // value is about 3.4e38, while 1e400 is beyond a double as well and arrives as inf.
    const Case cases[] = {
        {"no Bike map",
         [&](nlohmann::json& root) {
             nlohmann::json maps = nlohmann::json::array();
             for (const nlohmann::json& m : root["maps"]) {
                 if (m["name"] != "Bike") maps.push_back(m);
             }
             root["maps"] = maps;
         },
         "Inputs.json: the map \"Bike\" is missing (the game needs \"Bike/Steer\")"},
        {"no Jump action",
         [&](nlohmann::json& root) {
             // The bindings have to go first. One that still named Jump would fail the
             // definition's own check, and the check for actions the game needs would not be
             // reached.
             dropBindings(root, "Bike", "Jump");
             nlohmann::json& actions = map(root, "Bike")["actions"];
             nlohmann::json kept = nlohmann::json::array();
             for (const nlohmann::json& a : actions) {
                 if (a["name"] != "Jump") kept.push_back(a);
             }
             actions = kept;
         },
         "Inputs.json: the action \"Bike/Jump\" is missing"},
        {"Pedal unbound", [&](nlohmann::json& root) { dropBindings(root, "Bike", "Pedal"); },
         "the action \"Bike/Pedal\" has no binding"},
        {"Rollback unbound", [&](nlohmann::json& root) { dropBindings(root, "Spawn", "Rollback"); },
         "the action \"Spawn/Rollback\" has no binding"},
        {"Steer without its dead zone", [&](nlohmann::json& root) { action(root, "Bike", "Steer")["processors"] = ""; },
         "\"Bike/Steer\" has no \"AxisDeadzone\" processor"},
        {"dead zone beyond a float",
         [&](nlohmann::json& root) { action(root, "Bike", "Steer")["processors"] = "AxisDeadzone(min=1e39,max=1)"; },
         "parameter \"min\" = 1e+39 is outside the float range"},
        {"dead zone min above max",
         [&](nlohmann::json& root) { action(root, "Bike", "Steer")["processors"] = "AxisDeadzone(min=0.9,max=0.5)"; },
         "min 0.9 is greater than max 0.5"},
        {"dead zone beyond a double",
         [&](nlohmann::json& root) { action(root, "Bike", "Steer")["processors"] = "AxisDeadzone(min=1e400)"; },
         "parameter \"min\" = inf is not a finite number"},
        {"negative dead zone",
         [&](nlohmann::json& root) { action(root, "Bike", "Steer")["processors"] = "AxisDeadzone(min=-0.1)"; },
         "parameter \"min\" = -0.1 is outside 0"},
        {"negative tap delay",
         [&](nlohmann::json& root) { action(root, "Bike", "Jump")["interactions"] = "DoubleSlowTap(TapDelay=-1)"; },
         "\"DoubleSlowTap\": parameter \"TapDelay\" = -1 is outside 0"},
    };
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("loamline-inputs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits its own copy, so faults do not pile up and each message comes from one
        // change alone.
        nlohmann::json edited = original;
        c.edit(edited);
        std::ofstream(folder / "Inputs.json", std::ios::trunc) << edited.dump(2);
        engine::InputSystem system;
        try {
            Scripts::Input::InputSetup::Install(system, folder);
            // FAIL would return from the test here and skip the remaining cases; ADD_FAILURE notes
            // the failure and carries on.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos) << error.what();
        }
    }
    // And the game's own passes.
    std::ofstream(folder / "Inputs.json", std::ios::trunc) << original.dump(2);
    engine::InputSystem system;
    EXPECT_NO_THROW(Scripts::Input::InputSetup::Install(system, folder));
    // A dead zone set at run time meets the same checks.
    engine::InputAction& steer = *system.FindAction(Scripts::Input::GameActions::BikeSteer);
    engine::InputAction& air = *system.FindAction(Scripts::Input::GameActions::BikeAirControl);
    // An override names the processor and its parameter with a colon between them. A bad value
    // raises ArgumentError here, where the same mistake in the file raises DataError.
    EXPECT_NO_THROW(steer.ApplyParameterOverride("AxisDeadzone:min", 0.3));
    EXPECT_THROW(steer.ApplyParameterOverride("AxisDeadzone:min", 1.5), engine::ArgumentError);  // above max 1
    EXPECT_THROW(air.ApplyParameterOverride("PerAxisStickDeadZone:AxisDeadzone", -1.0), engine::ArgumentError);  // below 0
    std::filesystem::remove_all(folder);
}

// A scripted ride through the game's definition, replayed twice on the 60 Hz clock.
std::vector<std::string> Ride(const engine::InputRecording& recording) {
    GameInputRig rig;
    double clock = 0.0;
    // The system now reads time from this local variable by reference, so it must not ask for the
    // time after the function returns.
    rig.system.SetClock([&clock] { return clock; });
    loamline::test::PhaseLog log;
    for (engine::InputAction* action : rig.system.Actions()->AllActions()) log.Watch(action);
    engine::InputReplay replay(recording);
    replay.Start(rig.system, 0.0);
    // 180 frames at 60 per second make 3 s, which takes in the last event at 2.8. Each time is
    // computed from the frame number, so rounding errors do not add up.
    for (int frame = 1; frame <= 180; ++frame) {
        clock = frame / 60.0;
        rig.system.Update(clock);
    }
    return log.entries;
}

// The ride performs a jump (second press held from 0.4 to 1.3, 0.9 s), steers by tilt, locks the
// wheel with two presses 0.1 s apart and moves the camera stick.
TEST(GameReplayTest, ScriptedRideGivesTheSameCallbacksTwice) {
    const auto recording = engine::InputRecording::Parse(R"j({"events":[
        {"t":0.0,"control":"<Keyboard>/upArrow","value":1},
        {"t":0.2,"control":"<Gamepad>/leftStick","value":[0.6,0.8]},
        {"t":0.3,"control":"<Keyboard>/q","value":1},
        {"t":0.35,"control":"<Keyboard>/q","value":0},
        {"t":0.4,"control":"<Keyboard>/q","value":1},
        {"t":1.3,"control":"<Keyboard>/q","value":0},
        {"t":1.4,"control":"<GravitySensor>/gravity","value":[0.0,-9.0,-4.2]},
        {"t":1.5,"control":"<Keyboard>/downArrow","value":1},
        {"t":1.55,"control":"<Keyboard>/downArrow","value":0},
        {"t":1.6,"control":"<Keyboard>/downArrow","value":1},
        {"t":2.5,"control":"<Keyboard>/downArrow","value":0},
        {"t":2.6,"control":"<CameraMovementDevice>/stick","value":[0.25,0.5]},
        {"t":2.8,"control":"<CameraMovementDevice>/stick","value":[0,0]}]})j",
                                                         "ride.json");
    const auto first = Ride(recording);
    const auto second = Ride(recording);
    EXPECT_EQ(first, second);
    // Two empty logs would also be equal, so a few exact entries are looked up as well. The camera
    // entry shows that x changes sign on the way: 0.25 goes in and -0.25 comes out.
    auto has = [&](const std::string& entry) { return std::find(first.begin(), first.end(), entry) != first.end(); };
    EXPECT_TRUE(has("Bike/Jump Started @0.4 = 1"));
    EXPECT_TRUE(has("Bike/Jump Performed @1.3 = 0"));
    EXPECT_TRUE(has("Bike/Steer Performed @1.4 = 1"));
    EXPECT_TRUE(has("Bike/Wheel lock Performed @1.6 = 1"));
    EXPECT_TRUE(has("Camera/Movement Started @2.6 = -0.25 0.5"));
    EXPECT_TRUE(has("Camera/Movement Canceled @2.8 = 0 0"));
}

}  // namespace
