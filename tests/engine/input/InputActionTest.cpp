/*
 * Drives whole input systems from a JSON definition to action values, phases and logged callbacks.
 * The rig loads a definition, sets raw control values at given times and lets the tests read the
 * actions straight afterwards, while a log records what its watched actions report. Many tests
 * share one definition text, but each test builds its own system, so nothing carries over. A log
 * must start watching before the changes it is meant to record.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/input/InputTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/input/InputReplay.h"

namespace {

using engine::InputActionPhase;
using engine::Vec2;
using loamline::test::InputRig;
using loamline::test::OneMap;
using loamline::test::PhaseLog;

// The order of the bindings matters: a composite's parts follow it, and the WASD parts name no
// action because they belong to the composite above them. Look has two sticks so that they can
// compete, and it alone asks for the initial state check. The raw strings need the j delimiter
// because the text holds a bracket followed by a quote, as after mode=1, which would end a plain
// raw string.
const std::string kAxisAndVector = OneMap(
    R"j([{"name":"Axis","type":"PassThrough","expectedControlType":"Axis"},
        {"name":"Vector","type":"PassThrough","expectedControlType":"Vector2"},
        {"name":"Look","type":"Value","expectedControlType":"Vector2","initialStateCheck":true},
        {"name":"Fire","type":"Button"}])j",
    R"j([{"name":"1D Axis","path":"1DAxis","action":"Axis","isComposite":true},
        {"name":"negative","path":"<Keyboard>/leftArrow","action":"Axis","isPartOfComposite":true},
        {"name":"positive","path":"<Keyboard>/rightArrow","action":"Axis","isPartOfComposite":true},
        {"name":"WASD","path":"2DVector(mode=1)","action":"Vector","isComposite":true},
        {"name":"up","path":"<Keyboard>/w","isPartOfComposite":true},
        {"name":"down","path":"<Keyboard>/s","isPartOfComposite":true},
        {"name":"left","path":"<Keyboard>/a","isPartOfComposite":true},
        {"name":"right","path":"<Keyboard>/d","isPartOfComposite":true},
        {"path":"<Gamepad>/leftStick","action":"Look"},
        {"path":"<Gamepad>/rightStick","action":"Look"},
        {"path":"<Keyboard>/space","action":"Fire"},
        {"path":"<Gamepad>/buttonSouth","action":"Fire"}])j");

TEST(InputActionTest, OneDimensionalAxisGivesZeroForBothKeys) {
    InputRig rig;
    rig.Load(kAxisAndVector);
    engine::InputAction* axis = rig.Action("M/Axis");
    rig.Set("<Keyboard>/leftArrow", 1.0f, 0.1);
    EXPECT_EQ(axis->ReadValue<float>(), -1.0f);
    rig.Set("<Keyboard>/rightArrow", 1.0f, 0.2);
    EXPECT_EQ(axis->ReadValue<float>(), 0.0f);
    // The right key is still down, so letting go of the left one brings the value back to 1 with
    // no new press.
    rig.Set("<Keyboard>/leftArrow", 0.0f, 0.3);
    EXPECT_EQ(axis->ReadValue<float>(), 1.0f);
}

TEST(InputActionTest, DigitalVectorKeepsDiagonalsUnnormalised) {
    InputRig rig;
    rig.Load(kAxisAndVector);
    rig.Set("<Keyboard>/w", 1.0f, 0.1);
    rig.Set("<Keyboard>/d", 1.0f, 0.2);
    EXPECT_EQ(rig.Action("M/Vector")->ReadValue<Vec2>(), Vec2(1.0f, 1.0f));
    // A and D cancel on x (1 - 1 = 0) while W still holds y at 1.
    rig.Set("<Keyboard>/a", 1.0f, 0.3);
    EXPECT_EQ(rig.Action("M/Vector")->ReadValue<Vec2>(), Vec2(0.0f, 1.0f));
}

TEST(InputActionTest, PassThroughReportsEveryChangeAsPerformed) {
    InputRig rig;
    rig.Load(kAxisAndVector);
    PhaseLog log;
    log.Watch(rig.Action("M/Axis"));
    rig.Set("<Keyboard>/rightArrow", 1.0f, 0.1);
    rig.Set("<Keyboard>/rightArrow", 0.0f, 0.2);
    // A pass-through action has no Started or Canceled here: even the return to 0 is reported as
    // Performed.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0], "M/Axis Performed @0.1 = 1");
    EXPECT_EQ(log.entries[1], "M/Axis Performed @0.2 = 0");
}

TEST(InputActionTest, ValueActionFollowsTheMostActuatedControl) {
    InputRig rig;
    rig.system.AddDevice("Gamepad");
    rig.Load(kAxisAndVector);
    PhaseLog log;
    log.Watch(rig.Action("M/Look"));
    rig.Set("<Gamepad>/leftStick", Vec2(0.2f, 0.0f), 0.1);
    // The stick with the larger magnitude wins, 0.5 against 0.2, although the left stick has not
    // moved back.
    rig.Set("<Gamepad>/rightStick", Vec2(0.0f, -0.5f), 0.2);
    EXPECT_EQ(rig.Action("M/Look")->ReadValue<Vec2>(), Vec2(0.0f, -0.5f));
    // The left stick still holds 0.2, so control passes back to it as one more Performed. Canceled
    // comes only once both sticks are at rest.
    rig.Set("<Gamepad>/rightStick", Vec2(0.0f, 0.0f), 0.3);
    EXPECT_EQ(rig.Action("M/Look")->ReadValue<Vec2>(), Vec2(0.2f, 0.0f));
    rig.Set("<Gamepad>/leftStick", Vec2(0.0f, 0.0f), 0.4);
    const std::vector<std::string> expected = {
        "M/Look Started @0.1 = 0.2 0", "M/Look Performed @0.1 = 0.2 0", "M/Look Performed @0.2 = 0 -0.5",
        "M/Look Performed @0.3 = 0.2 0", "M/Look Canceled @0.4 = 0 0"};
    EXPECT_EQ(log.entries, expected);
}

TEST(InputActionTest, InitialStateCheckReadsHeldControlOnEnable) {
    InputRig rig;
    rig.system.AddDevice("Gamepad");
    rig.Load(kAxisAndVector);
    rig.Set("<Gamepad>/leftStick", Vec2(0.0f, 0.7f), 0.1);
    rig.system.Actions()->Disable();
    // The log is attached after Disable so that the cancel caused by disabling is not counted
    // below.
    PhaseLog log;
    log.Watch(rig.Action("M/Look"));
    rig.system.Actions()->Enable();
    // No update runs between Enable and this check, so the held stick is picked up inside Enable
    // itself.
    ASSERT_EQ(log.phases.size(), 2u);
    EXPECT_EQ(log.phases[0], InputActionPhase::Started);
    EXPECT_EQ(rig.Action("M/Look")->ReadValue<Vec2>(), Vec2(0.0f, 0.7f));
}

TEST(InputActionTest, DisablingTheSetMidPressCancelsAndReenablingStartsClean) {
    InputRig rig;
    rig.Load(kAxisAndVector);
    engine::InputAction* fire = rig.Action("M/Fire");
    PhaseLog log;
    log.Watch(fire);
    rig.Set("<Keyboard>/space", 1.0f, 0.1);
    EXPECT_EQ(fire->Phase(), InputActionPhase::Performed);
    // The clock has not moved since the press, so this cancel is logged at 0.1, with the value
    // already back to 0.
    rig.system.Actions()->Disable();
    EXPECT_EQ(fire->Phase(), InputActionPhase::Disabled);
    rig.Set("<Keyboard>/space", 0.0f, 0.2);  // released while disabled: nobody hears it
    rig.Set("<Keyboard>/space", 1.0f, 0.3);
    rig.system.Actions()->Enable();
    EXPECT_EQ(fire->Phase(), InputActionPhase::Waiting);  // a button does not pick up a held key
    // The key has to go up before it can count as a new press. This release adds no entry because
    // no press was under way.
    rig.Set("<Keyboard>/space", 0.0f, 0.4);
    rig.Set("<Keyboard>/space", 1.0f, 0.5);
    const std::vector<std::string> expected = {"M/Fire Started @0.1 = 1", "M/Fire Performed @0.1 = 1",
                                               "M/Fire Canceled @0.1 = 0", "M/Fire Started @0.5 = 1",
                                               "M/Fire Performed @0.5 = 1"};
    EXPECT_EQ(log.entries, expected);
}

TEST(InputActionTest, DisablingAValueActionMidDragCancelsIt) {
    InputRig rig;
    rig.system.AddDevice("Gamepad");
    rig.Load(kAxisAndVector);
    PhaseLog log;
    log.Watch(rig.Action("M/Look"));
    rig.Set("<Gamepad>/leftStick", Vec2(0.5f, 0.5f), 0.1);
    rig.system.Actions()->Disable();
    ASSERT_FALSE(log.phases.empty());
    EXPECT_EQ(log.phases.back(), InputActionPhase::Canceled);
    // The stick is still pushed to (0.5, 0.5), but a disabled action reads as zero.
    EXPECT_EQ(rig.Action("M/Look")->ReadValue<Vec2>(), Vec2(0.0f));
}

// A lookup that fails gives null and does not throw, whether the map, the action or the whole
// action set is absent, so callers have to check the pointer.
TEST(InputActionTest, UnknownLookupGivesNothing) {
    InputRig rig;
    rig.Load(kAxisAndVector);
    EXPECT_EQ(rig.Action("M/Nope"), nullptr);
    EXPECT_EQ(rig.Action("Nope/Axis"), nullptr);
    EXPECT_EQ(rig.Action(""), nullptr);
    EXPECT_NE(rig.Action("M/Axis"), nullptr);
    engine::InputSystem empty;
    EXPECT_EQ(empty.FindAction("M/Axis"), nullptr);
}

TEST(InputActionTest, DisabledDeviceReadsAtRestAndIgnoresEvents) {
    InputRig rig;
    rig.Load(kAxisAndVector);
    PhaseLog log;
    log.Watch(rig.Action("M/Axis"));
    rig.Set("<Keyboard>/rightArrow", 1.0f, 0.1);
    // The right arrow is still down; disabling the device drops it to rest, which the action sees
    // as a change to 0.
    rig.system.DisableDevice(*rig.keyboard);
    EXPECT_EQ(rig.Action("M/Axis")->ReadValue<float>(), 0.0f);
    rig.Set("<Keyboard>/leftArrow", 1.0f, 0.2);
    EXPECT_EQ(rig.Action("M/Axis")->ReadValue<float>(), 0.0f);
    EXPECT_EQ(log.entries.size(), 2u);  // the press, then the drop to rest on disable
    rig.system.EnableDevice(*rig.keyboard);
    // The result also shows that the earlier right press was forgotten: had it survived, both keys
    // would be down and the axis would read 0, not -1.
    rig.Set("<Keyboard>/leftArrow", 1.0f, 0.3);
    EXPECT_EQ(rig.Action("M/Axis")->ReadValue<float>(), -1.0f);
}

TEST(InputActionTest, DevicesAddedLaterJoinTheBindings) {
    InputRig rig;
    rig.Load(kAxisAndVector);
    // The pad joins after the definition is loaded, so the bindings on it must be resolved again
    // when a device is added.
    engine::InputDevice& pad = rig.system.AddDevice("Gamepad");
    // Queueing alone changes nothing; the event takes effect when the clock advances.
    rig.system.QueueValue(*pad.FindControl("buttonSouth"), engine::InputValue::Float(1.0f), 0.1);
    rig.Advance(0.1);
    EXPECT_EQ(rig.Action("M/Fire")->Phase(), InputActionPhase::Performed);
    rig.system.RemoveDevice(pad);
    EXPECT_TRUE(rig.system.FindControls("<Gamepad>/buttonSouth").empty());
}

TEST(InputActionTest, ParameterOverrideChangesOnlyTheNamedProcessor) {
    InputRig rig;
    rig.Load(OneMap(R"j([{"name":"Steer","type":"PassThrough","processors":"AxisDeadzone(min=0.1,max=1)"}])j",
                    R"j([{"path":"<Gamepad>/rightStick/x","action":"Steer","processors":"Clamp(min=-1,max=1)"}])j"));
    rig.system.AddDevice("Gamepad");
    engine::InputAction* steer = rig.Action("M/Steer");
    // The result is the number of processors changed, here the dead zone on the action.
    EXPECT_EQ(steer->ApplyParameterOverride("AxisDeadzone:min", 0.3), 1);
    // With the old minimum of 0.1 this would read (0.25 - 0.1) / 0.9, about 0.17, so a plain 0
    // shows that the override is in force.
    rig.Set("<Gamepad>/rightStick/x", 0.25f, 0.1);
    EXPECT_EQ(steer->ReadValue<float>(), 0.0f);
    // The dead zone rescales what is left: (0.65 - 0.3) / (1 - 0.3) = 0.5.
    rig.Set("<Gamepad>/rightStick/x", 0.65f, 0.2);
    EXPECT_NEAR(steer->ReadValue<float>(), 0.5f, 1e-6f);
    EXPECT_EQ(steer->ApplyParameterOverride("NoSuch:min", 0.3), 0);
    // Without a processor name the parameter is matched in every processor that has it, on the
    // action and on its binding alike.
    EXPECT_EQ(steer->ApplyParameterOverride("min", 0.0), 2);  // dead zone and clamp both have one
}

TEST(InputActionTest, StickSubControlsReadHalvesAndComponents) {
    engine::InputSystem system;
    engine::InputDevice& pad = system.AddDevice("Gamepad");
    system.QueueValue(*pad.FindControl("leftStick"), engine::InputValue::Vector2({-0.4f, 0.9f}), 0.0);
    system.Update(0.0);
    struct Case {
        const char* path;
        float value;
    };
    // Each half reads the push in its own direction and never goes negative: x = -0.4 gives left
    // 0.4 and right 0.
    for (const Case& c : {Case{"leftStick/x", -0.4f}, Case{"leftStick/y", 0.9f}, Case{"leftStick/up", 0.9f},
                          Case{"leftStick/down", 0.0f}, Case{"leftStick/left", 0.4f}, Case{"leftStick/right", 0.0f}}) {
        EXPECT_FLOAT_EQ(pad.FindControl(c.path)->ReadValue().AsFloat(), c.value) << c.path;
    }
}

TEST(InputActionTest, CustomLayoutTakesStateEventsOfItsFormatOnly) {
    InputRig rig;
    // The state block is 8 bytes, matching the two floats sent below, with the stick at offset 0.
    // The closing "Custom" is what the device description has to match.
    engine::DeviceLayout layout{"Probe", engine::FourCC('P', 'R', 'O', 'B'), 8, {{"stick", "Stick", 0, "Primary2DMotion"}},
                                "Custom"};
    // The layout must be known before Load, because a binding path that names an unknown layout is
    // an error.
    rig.system.Registry().RegisterLayout(layout);
    // The first letter goes in the lowest byte: P is 0x50, R 0x52, O 0x4F and B 0x42.
    EXPECT_EQ(engine::FourCC('P', 'R', 'O', 'B'), 0x424F5250u);
    rig.Load(OneMap(R"j([{"name":"Look","type":"Value","expectedControlType":"Vector2"}])j",
                    R"j([{"path":"<Probe>/stick","action":"Look"}])j"));
    engine::InputDevice* device = rig.system.AddDevice(engine::DeviceDescription{"Custom", "probe"});
    ASSERT_NE(device, nullptr);
    const float state[2] = {0.25f, -0.5f};
    // The size is right and only the format code differs, so the refusal comes from the code
    // alone.
    EXPECT_FALSE(rig.system.QueueState(*device, engine::FourCC('N', 'O', 'P', 'E'), state, sizeof state, 0.1));
    EXPECT_TRUE(rig.system.QueueState(*device, device->StateFormat(), state, sizeof state, 0.1));
    rig.Advance(0.1);
    EXPECT_EQ(rig.Action("M/Look")->ReadValue<Vec2>(), Vec2(0.25f, -0.5f));
}

TEST(InputActionTest, WritingTheWrongSizeIsRefused) {
    InputRig rig;
    // A key holds a single float, so a two-float value does not fit. The refusal comes at queueing
    // time, and the count below shows that nothing was left behind.
    EXPECT_FALSE(rig.system.QueueValue("<Keyboard>/q", engine::InputValue::Vector2({1, 1}), 0.0));
    EXPECT_FALSE(rig.system.QueueValue("<Gamepad>/leftStick", engine::InputValue::Vector2({1, 1}), 0.0));  // no pad
    EXPECT_EQ(rig.system.QueuedEventCount(), 0u);
}

TEST(InputActionTest, VirtualDeviceIsCreatedOnceAndSharedByLayout) {
    engine::InputSystem system;
    engine::InputDevice& a = system.VirtualDevice("Gamepad");
    engine::InputDevice& b = system.VirtualDevice("Gamepad");
    // Addresses are compared: the second call must return the very same device, not an equal one.
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(a.IsVirtual());
    // An unknown layout name throws here, unlike a failed action lookup, which gives null.
    EXPECT_THROW(system.VirtualDevice("NoSuchLayout"), engine::ArgumentError);
}

}  // namespace
