/*
 * Checks the JSON form of recorded input: pointer events are parsed beside control events, written
 * out and read back, refused with a message naming the file and the event when malformed, and
 * played. Parse yields a recording, and an InputReplay built from it hands the pointer events to a
 * sink while the runtime's frames advance. The sink has to be set before Start, which otherwise
 * throws.
 */
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplay.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"

namespace {

using engine::RecordedPointerEvent;

// Pointers are tracked by id: -1 may go down while 2 is still held, and the recording may end
// without -1 ever lifting. A control event leaves the pointer member empty.
TEST(PointerRecording, ReadsAndWritesPointerEventsBesideControlEvents) {
    const auto r = engine::InputRecording::Parse(R"({"events": [
        {"t": 0.1, "pointer": 2, "phase": "down", "x": 100, "y": 650.5},
        {"t": 0.2, "control": "<Keyboard>/q", "value": 1},
        {"t": 0.3, "pointer": 2, "phase": "move", "x": 140, "y": 650},
        {"t": 0.4, "pointer": -1, "phase": "down", "x": 5, "y": 5},
        {"t": 0.5, "pointer": 2, "phase": "up", "x": 140, "y": 650}]})",
                                                 "ride.json");
    ASSERT_EQ(r.events.size(), 5u);
    ASSERT_TRUE(r.events[0].pointer);
    EXPECT_EQ(r.events[0].pointer->pointer, 2);
    EXPECT_EQ(r.events[0].pointer->phase, RecordedPointerEvent::Phase::Down);
    EXPECT_EQ(r.events[0].pointer->position, engine::Vec2(100.0f, 650.5f));
    EXPECT_FALSE(r.events[1].pointer);
    EXPECT_EQ(r.events[4].pointer->phase, RecordedPointerEvent::Phase::Up);
    const auto again = engine::InputRecording::Parse(r.ToJson(), "again");
    ASSERT_EQ(again.events.size(), 5u);
    EXPECT_EQ(again.events[2].pointer->position, engine::Vec2(140.0f, 650.0f));
}

TEST(PointerRecording, MalformedPointerEventsNameTheEvent) {
    struct Case {
        const char* events;
        const char* message;
    };
    // Event numbers count from 0, so a fault in the second event reads "event 1". Some messages
    // are cut short because only a substring is looked for. The last id is 2^64 - 1; narrowed to a
    // 32-bit int it would become -1, which the test above accepts as an id, so the range has to be
    // checked on the wide value.
    const Case cases[] = {
        {R"({"t": 0, "pointer": 1.5, "phase": "down", "x": 1, "y": 1})", "ride.json: event 0: \"pointer\" must be a whole number"},
        {R"({"t": 0, "pointer": 1, "phase": "press", "x": 1, "y": 1})", "ride.json: event 0: \"phase\" must be \"down\", \"move\" or \"up\", not \"press\""},
        {R"({"t": 0, "pointer": 1, "x": 1, "y": 1})", "ride.json: event 0: \"phase\" must be"},
        {R"({"t": 0, "pointer": 1, "phase": "down", "x": "left", "y": 1})", "ride.json: event 0: \"x\" must be a number of window pixels"},
        {R"({"t": 0, "pointer": 1, "phase": "down", "x": 1})", "ride.json: event 0: \"y\" must be a number of window pixels"},
        {R"({"t": 0, "pointer": 1, "phase": "move", "x": 1, "y": 1})", "ride.json: event 0: pointer 1 moves without touching down first"},
        {R"({"t": 0, "pointer": 1, "phase": "down", "x": 1, "y": 1}, {"t": 1, "pointer": 1, "phase": "down", "x": 1, "y": 1})",
         "ride.json: event 1: pointer 1 touches down again without lifting"},
        {R"({"t": 0, "pointer": 4, "phase": "up", "x": 1, "y": 1})", "ride.json: event 0: pointer 4 lifts without touching down first"},
        {R"({"t": 0, "pointer": 1, "phase": "down", "x": 1, "y": 1, "value": 1})", "ride.json: event 0: a pointer event has no"},
        {R"({"t": 2, "pointer": 1, "phase": "down", "x": 1, "y": 1}, {"t": 1, "pointer": 1, "phase": "up", "x": 1, "y": 1})",
         "ride.json: event 1: \"t\" 1 is earlier than the event before"},
        {R"({"t": 0, "pointer": 9999, "phase": "down", "x": 1, "y": 1})", "ride.json: event 0: \"pointer\" must be a whole number"},
        {R"({"t": 0, "pointer": 18446744073709551615, "phase": "down", "x": 1, "y": 1})", "ride.json: event 0: \"pointer\" must be"},
    };
    for (const Case& c : cases) {
        try {
            engine::InputRecording::Parse(std::string(R"({"events": [)") + c.events + "]}", "ride.json");
            // Non-fatal, so the remaining cases still run. An exception of another type is not
            // caught here and fails the test at once.
            ADD_FAILURE() << "accepted " << c.events;
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(PointerRecording, AReplayWithPointersNeedsTheUiAndHandsThemOnAtTheirTimes) {
    const auto recording = engine::InputRecording::Parse(R"({"events": [
        {"t": 0.25, "pointer": 1, "phase": "down", "x": 10, "y": 20},
        {"t": 0.5, "pointer": 1, "phase": "up", "x": 10, "y": 20}]})",
                                                         "ride.json");
    engine::Runtime runtime;
    // On game time the replay follows the frames stepped below, so the result does not depend on
    // how fast the test runs.
    engine::InputSystem& input = engine::InputSystem::Install(runtime, engine::InputSystem::Clock::GameTime);
    engine::InputReplay without(recording, "ride.json");
    EXPECT_THROW(without.Start(input, 0.0), engine::DataError);
    engine::InputReplay replay(recording, "ride.json");
    std::vector<std::pair<double, RecordedPointerEvent::Phase>> got;
    replay.SetPointerSink([&](const RecordedPointerEvent& p, double t) { got.emplace_back(t, p.phase); });
    replay.Start(input, 0.0);
    // Sixty steps of 1/60 s make one second, which passes both event times.
    for (int i = 0; i < 60; ++i) runtime.Frame(1.0 / 60.0);
    ASSERT_EQ(got.size(), 2u);
    // Expects the recorded time itself: a value one frame late would be about 0.267 and fail.
    EXPECT_DOUBLE_EQ(got[0].first, 0.25);
    EXPECT_DOUBLE_EQ(got[1].first, 0.5);
    EXPECT_EQ(got[1].second, RecordedPointerEvent::Phase::Up);
}

}  // namespace
