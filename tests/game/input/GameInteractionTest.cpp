/*
 * Plays timed key presses into the game's own input definition and compares the callbacks that
 * come out with a written list. The shared test body builds a fresh rig for each case, attaches
 * the log before the first step, feeds the steps in order and then lets time run on. Three tables
 * supply the cases, so a new case needs only a row. The whole list is compared, so an extra
 * callback fails a case just as a missing one does.
 */
#include <gtest/gtest.h>

#include "tests/game/input/GameInputTestSupport.h"

namespace {

using loamline::test::GameInputRig;
using loamline::test::PhaseLog;

struct Step {
    double t;
    float value;
};
// Expected entries hold the action, phase, time in seconds and control value, in firing order. A
// callback fired by a release therefore ends in = 0, even when it is Performed.
struct TableCase {
    const char* name;
    const char* action;
    const char* key;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

class GameInteractionTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(GameInteractionTableTest, FollowsTheStateTable) {
    const TableCase& c = GetParam();
    GameInputRig rig;
    PhaseLog log;
    log.Watch(rig.Action(c.action));
    for (const Step& step : c.steps) rig.Set(c.key, step.value, step.t);
    // Some cancellations come from a timer, not a key: a key pressed at 0 and left down logs its
    // Canceled @0.2 only if time moves on after the last step.
    rig.Advance(5.0);
    EXPECT_EQ(log.entries, c.expected);
}

// The first press logs nothing; Started waits for the second, and the hold counts from there.
// Pressed at 0.1, a release at 0.6 is 0.5 s and cancels, one at 0.9 is 0.8 s and performs. An
// expired delay is reported only with the key's next change, and at that change's time.
INSTANTIATE_TEST_SUITE_P(
    DoubleSlowTap, GameInteractionTableTest,
    ::testing::Values(
        // A release within the delay leaves it waiting; the second press starts it; a release
        // after more than 0.75 s of hold performs it.
        TableCase{"HeldLongEnoughPerforms", "Bike/Jump", "<Keyboard>/q", {{0, 1}, {0.1, 0}, {0.15, 1}, {1.0, 0}},
                  {"Bike/Jump Started @0.15 = 1", "Bike/Jump Performed @1 = 0"}},
        // 0.65 s of hold is not more than 0.75 s.
        TableCase{"ReleasedEarlyCancels", "Bike/Jump", "<Keyboard>/q", {{0, 1}, {0.1, 0}, {0.15, 1}, {0.8, 0}},
                  {"Bike/Jump Started @0.15 = 1", "Bike/Jump Canceled @0.8 = 0"}},
        TableCase{"NoSecondPressCancelsAtTheNextChange", "Bike/Jump", "<Keyboard>/q", {{0, 1}, {0.3, 0}},
                  {"Bike/Jump Canceled @0.3 = 0"}},
        // The late press is used up by the cancellation and does not start anything.
        TableCase{"LatePressIsConsumed", "Bike/Jump", "<Keyboard>/q", {{0, 1}, {0.1, 0}, {0.5, 1}},
                  {"Bike/Jump Canceled @0.5 = 1"}},
        TableCase{"QuickTwiceHeldHalfASecondCancels", "Bike/Jump", "<Keyboard>/q",
                  {{0, 1}, {0.05, 0}, {0.1, 1}, {0.6, 0}}, {"Bike/Jump Started @0.1 = 1", "Bike/Jump Canceled @0.6 = 0"}},
        TableCase{"QuickTwiceHeldPointEightPerforms", "Bike/Jump", "<Keyboard>/q",
                  {{0, 1}, {0.05, 0}, {0.1, 1}, {0.9, 0}},
                  {"Bike/Jump Started @0.1 = 1", "Bike/Jump Performed @0.9 = 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the first press logs Started and begins a 0.2 s timer, whose expiry is reported at its own
// time without a key change. In the last case the press at 0.3 cancels at 0.5; the repeated 1 at
// 0.35 is no second press, as the key was not released in between.
INSTANTIATE_TEST_SUITE_P(
    DoubleTapHold, GameInteractionTableTest,
    ::testing::Values(
        // The timer expiring while performed, and the hold itself, change nothing until release.
        TableCase{"DoubleTapAndHoldLocksUntilRelease", "Bike/Wheel lock", "<Keyboard>/downArrow",
                  {{0, 1}, {0.05, 0}, {0.1, 1}, {1.0, 0}},
                  {"Bike/Wheel lock Started @0 = 1", "Bike/Wheel lock Performed @0.1 = 1",
                   "Bike/Wheel lock Canceled @1 = 0"}},
        TableCase{"NoSecondPressCancelsWhenTheTimerExpires", "Bike/Wheel lock", "<Keyboard>/downArrow",
                  {{0, 1}, {0.05, 0}}, {"Bike/Wheel lock Started @0 = 1", "Bike/Wheel lock Canceled @0.2 = 0"}},
        TableCase{"SinglePressHeldCancelsAtTheTimer", "Bike/Wheel lock", "<Keyboard>/downArrow", {{0, 1}},
                  {"Bike/Wheel lock Started @0 = 1", "Bike/Wheel lock Canceled @0.2 = 1"}},
        TableCase{"SecondPressTooLateStartsAgain", "Bike/Wheel lock", "<Keyboard>/downArrow",
                  {{0, 1}, {0.05, 0}, {0.3, 1}, {0.35, 1}, {0.4, 0}},
                  {"Bike/Wheel lock Started @0 = 1", "Bike/Wheel lock Canceled @0.2 = 0",
                   "Bike/Wheel lock Started @0.3 = 1", "Bike/Wheel lock Canceled @0.5 = 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cycle and Respawn both perform on the press, but only Respawn logs a Canceled on release.
// Rollback cancels at 0.2 with the key still down, so the release at 0.6 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    BuiltInsInTheDefinition, GameInteractionTableTest,
    ::testing::Values(
        TableCase{"GroundTrickNeedsADoubleTap", "Bike/Ground tricks", "<Keyboard>/e", {{0, 1}, {0.1, 0}, {0.3, 1}, {0.4, 0}},
                  {"Bike/Ground tricks Started @0 = 1", "Bike/Ground tricks Performed @0.4 = 0"}},
        TableCase{"CycleOnPressOnly", "Camera/Cycle", "<Keyboard>/c", {{0, 1}, {0.5, 0}},
                  {"Camera/Cycle Started @0 = 1", "Camera/Cycle Performed @0 = 1"}},
        TableCase{"MarkerRespawnOnATap", "Spawn/RespawnToMarker", "<Keyboard>/8", {{0, 1}, {0.1, 0}},
                  {"Spawn/RespawnToMarker Started @0 = 1", "Spawn/RespawnToMarker Performed @0.1 = 0"}},
        TableCase{"RollbackHeldTooLongCancels", "Spawn/Rollback", "<Keyboard>/r", {{0, 1}, {0.6, 0}},
                  {"Spawn/Rollback Started @0 = 1", "Spawn/Rollback Canceled @0.2 = 1"}},
        TableCase{"RespawnOnPress", "Spawn/Respawn", "<Keyboard>/7", {{0, 1}, {0.2, 0}},
                  {"Spawn/Respawn Started @0 = 1", "Spawn/Respawn Performed @0 = 1", "Spawn/Respawn Canceled @0.2 = 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
