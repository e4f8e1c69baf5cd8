/*
 * Tests coroutines that a component starts and owns, and that the runtime resumes as frames,
 * physics steps, clocks, conditions or other routines allow. Each routine writes to a vector or
 * counter passed by reference, and the tests advance the runtime and compare what was written.
 * StartRoutine runs the body up to its first wait before it returns, so the first entry appears
 * without a frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class Host : public Component {};

struct RoutineFixture : ::testing::Test {
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("T");
    Host& host = scene.CreateObject("host").AddComponent<Host>();
    std::vector<int> marks;

    // The default duration equals the fixture's fixed step, so by default each frame at normal
    // speed also makes one physics step.
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
};

Routine Counter(std::vector<int>& marks) {
    marks.push_back(0);
    co_await NextFrame{};
    marks.push_back(1);
    co_await NextFrame{};
    marks.push_back(2);
}

TEST_F(RoutineFixture, FirstPartRunsAtOnceThenOncePerFrame) {
    RoutineHandle h = host.StartRoutine(Counter(marks));
    EXPECT_EQ(marks, (std::vector<int>{0}));
    Frames(1);
    EXPECT_EQ(marks, (std::vector<int>{0, 1}));
    Frames(1);
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(h.Done().IsDone());
    host.StopRoutine(h);  // stopping a finished routine is harmless
    host.StopRoutine({});
}

Routine GameWait(std::vector<int>& marks, double seconds) {
    co_await WaitSeconds{seconds};
    marks.push_back(1);
}
Routine RealWait(std::vector<int>& marks, double seconds) {
    co_await WaitRealSeconds{seconds};
    marks.push_back(2);
}

TEST_F(RoutineFixture, GameTimeWaitsStandStillAtTimeScaleZero) {
    host.StartRoutine(GameWait(marks, 0.5));
    host.StartRoutine(RealWait(marks, 0.5));
    runtime.GetTime().SetTimeScale(0);
    // 50 frames are one real second, enough for the real wait of 0.5 s, while game time has not
    // moved.
    Frames(50);
    EXPECT_EQ(marks, (std::vector<int>{2}));
    runtime.GetTime().SetTimeScale(1);
    // 24 frames make 0.48 s of game time, just short of 0.5. The two after them reach 0.52, so the
    // result does not hang on rounding at exactly 0.5.
    Frames(24);
    EXPECT_EQ(marks, (std::vector<int>{2}));
    Frames(2);
    EXPECT_EQ(marks, (std::vector<int>{2, 1}));
}

Routine StepCounter(std::vector<int>& marks, int steps) {
    for (int i = 0; i < steps; ++i) {
        marks.push_back(i);
        co_await NextPhysicsStep{};
    }
}

TEST_F(RoutineFixture, PhysicsStepWaitsResumeOncePerStep) {
    host.StartRoutine(StepCounter(marks, 5));
    runtime.Frame(0.06);  // three steps in one frame
    // The 0 comes from the start itself and 1 to 3 from the three steps.
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 2, 3}));
}

Routine Forever(int& ticks) {
    while (true) {
        ++ticks;
        co_await NextFrame{};
    }
}

TEST_F(RoutineFixture, DisablingOrDestroyingTheOwnerStopsItsRoutines) {
    int ticks = 0;
    RoutineHandle h = host.StartRoutine(Forever(ticks));
    Frames(3);
    // One tick from the start plus one for each of the three frames.
    EXPECT_EQ(ticks, 4);
    host.SetEnabled(false);
    Frames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(host.IsRoutineRunning(h));
    EXPECT_TRUE(h.Done().IsDone());
    EXPECT_FALSE(host.StartRoutine(Forever(ticks)));  // disabled: nothing starts
    host.SetEnabled(true);
    host.StartRoutine(Forever(ticks));
    // Enabling the component again does not revive the stopped routine; only the newly started one
    // is counted.
    EXPECT_EQ(runtime.Routines().Count(), 1u);
    runtime.Destroy(host.Object());
    Frames(1);
    EXPECT_EQ(runtime.Routines().Count(), 0u);
}

Routine Waiter(std::vector<int>& marks, WaitHandle h) {
    co_await h;
    marks.push_back(7);
}

Routine Condition(std::vector<int>& marks, const bool& flag) {
    // The condition captures the flag by reference, so it sees later changes, and the caller's
    // variable must outlive the wait.
    co_await WaitUntil{[&flag] { return flag; }};
    marks.push_back(8);
}

TEST_F(RoutineFixture, WaitForAnotherRoutineOrACondition) {
    int ticks = 0;
    RoutineHandle inner = host.StartRoutine(Forever(ticks));
    host.StartRoutine(Waiter(marks, inner.Done()));
    bool flag = false;
    host.StartRoutine(Condition(marks, flag));
    Frames(2);
    EXPECT_TRUE(marks.empty());
    // Stopping a routine also completes its Done handle, so a waiter is released even though the
    // endless loop never finishes by itself.
    host.StopRoutine(inner);
    flag = true;
    Frames(1);
    EXPECT_EQ(marks, (std::vector<int>{7, 8}));
}

Routine StopsItself(Host& host, RoutineHandle& self, std::vector<int>& marks) {
    marks.push_back(1);
    co_await NextFrame{};
    host.StopRoutine(self);
    marks.push_back(2);  // runs to the next suspension, then the routine is gone
    co_await NextFrame{};
    marks.push_back(3);
}

TEST_F(RoutineFixture, ARoutineCanStopItself) {
    RoutineHandle self;
    // The first part runs before this assignment takes place, so the routine may use the handle
    // only after its first wait.
    self = host.StartRoutine(StopsItself(host, self, marks));
    Frames(3);
    EXPECT_EQ(marks, (std::vector<int>{1, 2}));
    EXPECT_EQ(runtime.Routines().Count(), 0u);
}

}  // namespace
