/*
 * Checks that input survives being recorded, written as JSON, read back and replayed. A live
 * system is driven by hand while a recorder listens; the recording goes through text and is then
 * played into two fresh systems, whose action callbacks are logged as strings and compared.
 * Further tests feed in broken recordings, which must fail with the file name and the offending
 * place, and check that starting a replay creates the devices it names.
 */
#include <gtest/gtest.h>

#include "tests/engine/input/InputTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplay.h"

namespace {

using loamline::test::OneMap;
using loamline::test::PhaseLog;

// Each action takes a different route through the input code: Throttle combines two keys, Tilt
// reads one component of a vector control through a clamp, Look takes a whole stick and Hop needs
// repeated taps.
const std::string kRide = OneMap(
    R"j([{"name":"Throttle","type":"PassThrough","expectedControlType":"Axis"},
        {"name":"Tilt","type":"PassThrough","expectedControlType":"Axis","processors":"Clamp(min=-5,max=5)"},
        {"name":"Look","type":"Value","expectedControlType":"Vector2"},
        {"name":"Hop","type":"Button","interactions":"MultiTap"}])j",
    R"j([{"path":"1DAxis","action":"Throttle","isComposite":true},
        {"name":"negative","path":"<Keyboard>/downArrow","isPartOfComposite":true},
        {"name":"positive","path":"<Keyboard>/upArrow","isPartOfComposite":true},
        {"path":"<GravitySensor>/gravity/y","action":"Tilt"},
        {"path":"<Gamepad>/leftStick","action":"Look"},
        {"path":"<Keyboard>/q","action":"Hop"}])j");

// Runs a recording through a fresh system on a 60 Hz clock and returns every callback.
std::vector<std::string> Play(const engine::InputRecording& recording) {
    engine::Log::Instance().SetEcho(false);
    engine::InputSystem system;
    double clock = 0.0;
    // The clock is captured by reference, so each assignment in the frame loop is the time the
    // system sees.
    system.SetClock([&clock] { return clock; });
    system.SetActions(engine::ParseInputDefinition(system, kRide, "ride.json"));
    engine::InputReplay replay(recording, "ride-input.json");
    // The system has no devices yet. Start adds those the recording names, before the actions are
    // enabled.
    replay.Start(system);
    system.Actions()->Enable();
    // The callbacks keep a pointer to this log, so it has to live through the updates below.
    // Anything raised while enabling is not logged, as watching begins afterwards.
    PhaseLog log;
    for (engine::InputAction* action : system.Actions()->AllActions()) log.Watch(action);
    // 120 frames cover 2 s, well past the last event at 1.2 s, so the replay must have finished.
    for (int frame = 1; frame <= 120; ++frame) {
        // Dividing the frame number, instead of adding up steps, avoids drift. The recorded times
        // are multiples of 0.05 s, or three frames, so each coincides with a frame.
        clock = frame / 60.0;
        system.Update(clock);
    }
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a vector.
    EXPECT_TRUE(replay.Finished());
    return log.entries;
}

TEST(InputReplayTest, RecordedSequenceReplaysIdenticallyTwice) {
    // Record live input first: events written straight into real devices.
    engine::InputSystem live;
    engine::InputDevice& keyboard = live.AddDevice("Keyboard");
    engine::InputDevice& pad = live.AddDevice("Gamepad");
    engine::InputDevice& gravity = live.AddDevice("GravitySensor");
    engine::InputRecorder recorder;
    // Recording starts at 0, where the clock in Play also starts, so the spot checks below can use
    // the times queued here.
    recorder.Start(live, 0.0);
    // Queues one write and updates at the same time, so each event is delivered before the next is
    // queued. The control name must exist on the device, as the lookup is dereferenced unchecked.
    auto at = [&](engine::InputDevice& device, const char* control, engine::InputValue value, double t) {
        live.QueueValue(*device.FindControl(control), value, t);
        live.Update(t);
    };
    at(keyboard, "upArrow", engine::InputValue::Float(1), 0.05);
    at(gravity, "gravity", engine::InputValue::Vector3({0.1f, 3.3f, -9.2f}), 0.1);
    // Two taps of q, ending at 0.25 and 0.45, make up the multi-tap; Hop performs on the second
    // release.
    at(keyboard, "q", engine::InputValue::Float(1), 0.2);
    at(keyboard, "q", engine::InputValue::Float(0), 0.25);
    at(pad, "leftStick", engine::InputValue::Vector2({0.3f, -0.7f}), 0.3);
    at(keyboard, "q", engine::InputValue::Float(1), 0.4);
    at(keyboard, "q", engine::InputValue::Float(0), 0.45);
    // upArrow is still held, so from here until 1.2 both sides of the composite are down and
    // cancel to 0.
    at(keyboard, "downArrow", engine::InputValue::Float(1), 0.5);
    at(pad, "leftStick", engine::InputValue::Vector2({0.0f, 0.0f}), 0.9);
    at(keyboard, "upArrow", engine::InputValue::Float(0), 1.2);
    recorder.Stop();
    // One event for each of the ten writes: a vector is recorded whole, not per component. The
    // check is fatal because events are indexed below.
    ASSERT_EQ(recorder.Recording().events.size(), 10u);
    EXPECT_EQ(recorder.Recording().events[1].control, "<GravitySensor>/gravity");

    // Through the file format and back.
    const engine::InputRecording loaded = engine::InputRecording::Parse(recorder.Recording().ToJson(), "ride-input.json");
    ASSERT_EQ(loaded.events.size(), 10u);
    // Compared exactly, so floats must pass through the text without loss.
    EXPECT_EQ(loaded.events[4].value, engine::InputValue::Vector2({0.3f, -0.7f}));

    const std::vector<std::string> first = Play(loaded);
    const std::vector<std::string> second = Play(loaded);
    // Covers the order and number of callbacks as well as their times and values.
    EXPECT_EQ(first, second);
    // Spot checks that the replay really drove the actions.
    auto has = [&](const std::string& entry) { return std::find(first.begin(), first.end(), entry) != first.end(); };
    EXPECT_TRUE(has("M/Throttle Performed @0.05 = 1"));
    // 3.3 is the y component of gravity and lies inside the clamp of -5..5, so it arrives
    // unchanged.
    EXPECT_TRUE(has("M/Tilt Performed @0.1 = 3.3"));
    EXPECT_TRUE(has("M/Hop Performed @0.45 = 0"));
    EXPECT_TRUE(has("M/Throttle Performed @0.5 = 0"));
    EXPECT_TRUE(has("M/Look Canceled @0.9 = 0 0"));
}

// The name becomes part of the test's name, so it must be unique and made of characters allowed
// there. The fragment is text the error message has to contain, usually the zero-based index of
// the bad event.
struct BadRecording {
    const char* name;
    const char* text;
    const char* fragment;
};

class MalformedRecordingTest : public ::testing::TestWithParam<BadRecording> {};

TEST_P(MalformedRecordingTest, NamesTheEventIndex) {
    const BadRecording& c = GetParam();
    engine::InputSystem system;
    try {
        // Parsing and starting share one try block, so a case passes whichever of the two finds
        // the problem.
        engine::InputReplay replay(engine::InputRecording::Parse(c.text, "bad.json"), "bad.json");
        replay.Start(system);
        FAIL() << c.name;
    } catch (const engine::DataError& error) {
        EXPECT_NE(std::string(error.what()).find("bad.json"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos) << error.what();
    }
    // UnknownLayout is the telling case: its first event names a valid keyboard, so creating
    // devices while still checking later events would leave one behind.
    EXPECT_TRUE(system.Devices().empty());  // nothing was created for a bad file
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRecordingTest,
    ::testing::Values(
        BadRecording{"NoEvents", R"j({"evts":[]})j", "\"events\""},
        BadRecording{"MissingTime", R"j({"events":[{"control":"<Keyboard>/q","value":1}]})j", "event 0"},
        BadRecording{"TimeGoesBack",
                     R"j({"events":[{"t":1,"control":"<Keyboard>/q","value":1},{"t":0.5,"control":"<Keyboard>/q","value":0}]})j",
                     "event 1"},
        BadRecording{"ValueOfFourNumbers", R"j({"events":[{"t":0,"control":"<Gamepad>/leftStick","value":[1,2,3,4]}]})j",
                     "event 0"},
        BadRecording{"ValueIsText", R"j({"events":[{"t":0,"control":"<Keyboard>/q","value":"on"}]})j", "event 0"},
        BadRecording{"UnknownLayout",
                     R"j({"events":[{"t":0,"control":"<Keyboard>/q","value":1},{"t":0,"control":"<Wheel>/rim","value":1}]})j",
                     "event 1"},
        BadRecording{"UnknownControl", R"j({"events":[{"t":0,"control":"<Keyboard>/noKey","value":1}]})j", "event 0"},
        BadRecording{"StickGivenANumber", R"j({"events":[{"t":0,"control":"<Gamepad>/leftStick","value":1}]})j",
                     "event 0"},
        BadRecording{"AxisGivenAVector", R"j({"events":[{"t":0,"control":"<Gamepad>/rightStick/x","value":[1,0]}]})j",
                     "event 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputReplayTest, ReplayCreatesTheDevicesItNames) {
    engine::InputSystem system;
    engine::InputReplay replay(engine::InputRecording::Parse(
        R"j({"events":[{"t":0,"control":"<Gamepad>/rightStick/x","value":0.5},
                      {"t":0.1,"control":"<GravitySensor>/gravity","value":[0,9.8,0]}]})j",
        "r.json"));
    replay.Start(system, 0.0);
    EXPECT_NE(system.CurrentDevice("Gamepad"), nullptr);
    EXPECT_NE(system.CurrentDevice("GravitySensor"), nullptr);
    // Reaches the event at 0 but not the one at 0.1, so the replay is still running.
    system.Update(0.05);
    EXPECT_FLOAT_EQ(system.FindControl("<Gamepad>/rightStick/x")->ReadValue().AsFloat(), 0.5f);
    EXPECT_FALSE(replay.Finished());
    // An event due exactly at the update time is delivered in that update.
    system.Update(0.1);
    EXPECT_TRUE(replay.Finished());
}

}  // namespace
