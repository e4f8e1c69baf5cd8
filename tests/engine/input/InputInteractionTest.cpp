/*
 * Replays timed key presses against the built-in interactions and compares the complete log of
 * phases, times and values. A table of scripts drives one parameterised test, which builds a fresh
 * rig, plays the steps and then runs the clock on so that waiting timers can expire. The remaining
 * tests look at how timers and events are ordered within one update, and at what happens when the
 * action set is disabled midway, even from inside a callback.
 */
#include <gtest/gtest.h>

#include "tests/engine/input/InputTestSupport.h"

namespace {

using loamline::test::InputRig;
using loamline::test::OneMap;
using loamline::test::PhaseLog;

// A key press script: (time, 1 = press / 0 = release); the clock then runs on to `until`.
struct Step {
    double t;
    float value;
};
// The steps are listed in rising time. The end time has to lie beyond any timer the script leaves
// running, or its entry would be missing from the log.
struct InteractionCase {
    const char* name;
    const char* interactions;
    std::vector<Step> steps;
    double until;
    std::vector<std::string> expected;
};

class BuiltInInteractionTest : public ::testing::TestWithParam<InteractionCase> {};

TEST_P(BuiltInInteractionTest, ReportsPhases) {
    const InteractionCase& c = GetParam();
    InputRig rig;
    // The interaction text is pasted into a JSON string, so it must not hold quotes or
    // backslashes. An empty text leaves the button with its default press and release behaviour.
    rig.Load(OneMap(R"j([{"name":"A","type":"Button"}])j",
                    std::string(R"j([{"path":"<Keyboard>/e","action":"A","interactions":")j") + c.interactions + "\"}]"));
    PhaseLog log;
    log.Watch(rig.Action("M/A"));
    for (const Step& step : c.steps) rig.Set("<Keyboard>/e", step.value, step.t);
    rig.Advance(c.until);
    // The whole list is compared, so an extra phase fails as surely as a missing one.
    EXPECT_EQ(log.entries, c.expected);
}

// The value in an entry is the key's value at that moment: a tap cancelled at 0.2 shows 1 because
// the key is still down. A single tap under MultiTap is released at 0.1 and cancelled at 0.85, so
// the wait for the next tap is 0.75. The second press of the double tap, at 0.5, falls within that
// wait and adds no entry of its own. A first tap held past 0.2 cancels at once, and its late
// release is silent.
INSTANTIATE_TEST_SUITE_P(
    Timings, BuiltInInteractionTest,
    ::testing::Values(
        InteractionCase{"DefaultPressAndRelease", "", {{0.1, 1}, {0.3, 0}}, 1.0,
                        {"M/A Started @0.1 = 1", "M/A Performed @0.1 = 1", "M/A Canceled @0.3 = 0"}},
        InteractionCase{"PressOnlyIsSilentOnRelease", "Press", {{0.1, 1}, {0.3, 0}}, 1.0,
                        {"M/A Started @0.1 = 1", "M/A Performed @0.1 = 1"}},
        InteractionCase{"ReleaseOnlyPerformsOnRelease", "Press(behavior=1)", {{0.1, 1}, {0.3, 0}}, 1.0,
                        {"M/A Started @0.1 = 1", "M/A Performed @0.3 = 0"}},
        InteractionCase{"ShortTapPerforms", "Tap", {{0.0, 1}, {0.15, 0}}, 1.0,
                        {"M/A Started @0 = 1", "M/A Performed @0.15 = 0"}},
        // The timer fires at its own expiry, not when the late release arrives.
        InteractionCase{"LongPressCancelsTapAtItsDuration", "Tap", {{0.0, 1}, {0.5, 0}}, 1.0,
                        {"M/A Started @0 = 1", "M/A Canceled @0.2 = 1"}},
        InteractionCase{"TapDurationIsAParameter", "Tap(duration=0.6)", {{0.0, 1}, {0.5, 0}}, 1.0,
                        {"M/A Started @0 = 1", "M/A Performed @0.5 = 0"}},
        InteractionCase{"DoubleTapPerforms", "MultiTap", {{0.0, 1}, {0.1, 0}, {0.5, 1}, {0.6, 0}}, 2.0,
                        {"M/A Started @0 = 1", "M/A Performed @0.6 = 0"}},
        InteractionCase{"SingleTapCancelsAfterTheDelay", "MultiTap", {{0.0, 1}, {0.1, 0}}, 2.0,
                        {"M/A Started @0 = 1", "M/A Canceled @0.85 = 0"}},
        InteractionCase{"HeldFirstTapCancels", "MultiTap", {{0.0, 1}, {0.5, 0}}, 2.0,
                        {"M/A Started @0 = 1", "M/A Canceled @0.2 = 1"}},
        InteractionCase{"TripleTapNeedsThree", "MultiTap(tapCount=3)",
                        {{0.0, 1}, {0.1, 0}, {0.2, 1}, {0.3, 0}, {0.4, 1}, {0.5, 0}}, 2.0,
                        {"M/A Started @0 = 1", "M/A Performed @0.5 = 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InteractionTimerTest, TimerFiresBetweenEventsInTimeOrder) {
    InputRig rig;
    rig.Load(OneMap(R"j([{"name":"A","type":"Button","interactions":"Tap"},{"name":"B","type":"Button"}])j",
                    R"j([{"path":"<Keyboard>/e","action":"A"},{"path":"<Keyboard>/f","action":"B"}])j"));
    PhaseLog log;
    log.Watch(rig.Action("M/A"));
    log.Watch(rig.Action("M/B"));
    // Both events arrive in one update; the tap's timer (0.2) falls between them.
    rig.system.QueueValue("<Keyboard>/e", engine::InputValue::Float(1), 0.0);
    // Queued before the clock moves, so one update has to handle both. If timers ran only after
    // all events, the cancel would be logged behind the entries of B.
    rig.system.QueueValue("<Keyboard>/f", engine::InputValue::Float(1), 0.3);
    rig.Advance(0.3);
    const std::vector<std::string> expected = {"M/A Started @0 = 1", "M/A Canceled @0.2 = 1", "M/B Started @0.3 = 1",
                                               "M/B Performed @0.3 = 1"};
    EXPECT_EQ(log.entries, expected);
}

TEST(InteractionTimerTest, DisablingMidTapDropsTheTimer) {
    InputRig rig;
    rig.Load(OneMap(R"j([{"name":"A","type":"Button","interactions":"Tap"}])j", R"j([{"path":"<Keyboard>/e","action":"A"}])j"));
    PhaseLog log;
    log.Watch(rig.Action("M/A"));
    rig.Set("<Keyboard>/e", 1.0f, 0.0);
    // Disabling cancels at the current time, 0, not at the tap's limit of 0.2.
    rig.system.Actions()->Disable();
    rig.system.Actions()->Enable();
    // Runs well past 0.2: a timer that had survived would add a second cancel. The key is still
    // held, but a button does not start from a held key.
    rig.Advance(1.0);
    const std::vector<std::string> expected = {"M/A Started @0 = 1", "M/A Canceled @0 = 0"};
    EXPECT_EQ(log.entries, expected);
}

TEST(InteractionTimerTest, CallbackThatDisablesTheSetStopsTheCycle) {
    InputRig rig;
    rig.Load(OneMap(R"j([{"name":"A","type":"Button"}])j", R"j([{"path":"<Keyboard>/e","action":"A"}])j"));
    engine::InputAction* a = rig.Action("M/A");
    int performed = 0;
    a->OnPerformed().Add([&](const engine::InputActionContext&) {
        ++performed;
        // The set is disabled while the press is still being delivered, so the action must stay
        // Disabled once the callback returns and not be moved on to another phase.
        rig.system.Actions()->Disable();
    });
    rig.Set("<Keyboard>/e", 1.0f, 0.0);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(a->Phase(), engine::InputActionPhase::Disabled);
    rig.system.Actions()->Enable();
    // The key is still down from the first press, so it has to be released before the next press
    // can perform. That press runs the callback again and disables the set once more.
    rig.Set("<Keyboard>/e", 0.0f, 0.1);
    rig.Set("<Keyboard>/e", 1.0f, 0.2);
    EXPECT_EQ(performed, 2);
}

}  // namespace
