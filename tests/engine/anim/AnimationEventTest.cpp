#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "tests/engine/anim/AnimTestSupport.h"

using namespace engine;
using animtest::AnimatorFixture;
using animtest::WarningsContaining;

namespace {

// One state "S" of the given length and looping, with events named after their times.
std::string EventState(double length, bool loop, const std::vector<double>& times, double speed = 1.0) {
    std::string events;
    for (double t : times) events += Format("{0}{\"time\": {1}, \"function\": \"at{1}\"}", events.empty() ? "" : ", ", t);
    return Format(R"({"parameters": [{"name": "Go", "type": "bool"}], "layers": [{"name": "Base", "states": [
        {"name": "S", "length": {0}, "loop": {1}, "speed": {2}, "events": [{3}]},
        {"name": "Other", "length": 1}]}]})",
                  length, loop ? "true" : "false", speed, events);
}

using EventFixture = AnimatorFixture;

TEST_F(EventFixture, AFrameThatStepsOverSeveralEventsFiresEachOnceInTimeOrder) {
    Make(EventState(1.0, false, {0.5, 0.2, 0.9}));
    std::vector<std::string> order;
    for (const char* f : {"at0.2", "at0.5", "at0.9"}) animator->AddEventReceiver(f, [&order, f] { order.push_back(f); });
    animator->Advance(0.95f);
    EXPECT_EQ(order, (std::vector<std::string>{"at0.2", "at0.5", "at0.9"}));
    for (int i = 0; i < 100; ++i) animator->Advance(0.05f);  // a one-shot holds its end: nothing repeats
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(EventFixture, EventsAtTheStartAndTheEndOfAOneShotFireOnce) {
    Make(EventState(0.5, false, {0.0, 1.0}));
    int& start = Count("at0");
    int& end = Count("at1");
    animator->Advance(0.0f);  // a paused first frame still passes time 0
    EXPECT_EQ(start, 1);
    for (int i = 0; i < 40; ++i) animator->Advance(0.02f);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
}

TEST_F(EventFixture, ALoopFiresItsEventOncePerCycleAtTheFrameThatPassesIt) {
    Make(EventState(1.0, true, {0.5}));
    int& count = Count("at0.5");
    std::vector<int> firedAtFrame;
    for (int frame = 1; frame <= 30; ++frame) {
        const int before = count;
        animator->Advance(0.125f);
        if (count != before) firedAtFrame.push_back(frame);
    }
    // Time after frame n is n/8; 0.5, 1.5, 2.5 and 3.5 are reached in frames 4, 12, 20 and 28.
    EXPECT_EQ(firedAtFrame, (std::vector<int>{4, 12, 20, 28}));
}

TEST_F(EventFixture, OneLongFrameOverSeveralCyclesFiresOncePerCycle) {
    Make(EventState(0.25, true, {0.0, 0.5}));
    int& zero = Count("at0");
    int& half = Count("at0.5");
    animator->Advance(1.0f);  // four cycles: 0 at 0, 1, 2, 3, 4; 0.5 at 0.5 .. 3.5
    EXPECT_EQ(zero, 5);
    EXPECT_EQ(half, 4);
}

// Whatever the frame lengths, each event fires exactly once for every pass of its time. Frame lengths
// come from a fixed linear congruential sequence, so the test is the same on every run.
TEST_F(EventFixture, IrregularFramesNeitherMissNorRepeatAPass) {
    const double length = 0.37;
    const std::vector<double> times = {0.0, 0.3, 0.999, 1.0};
    Make(EventState(length, true, times));
    std::vector<int*> counts;
    for (double t : times) counts.push_back(&Count(Format("at{0}", t)));
    uint32_t seed = 12345;
    double total = 0.0;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float dt = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 0.09f;  // 0..90 ms
        animator->Advance(dt);
        total += static_cast<double>(dt);
    }
    const double end = animator->GetCurrentStateInfo(0).normalizedTime;
    EXPECT_NEAR(end, total / static_cast<double>(static_cast<float>(length)), 1e-9);  // lengths are floats
    for (size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(times[i]);
        // Passes of e + k for k = 0, 1, ... up to the end time (time 0 included: the state started there).
        const int expected = static_cast<int>(std::floor(end - times[i])) + 1;
        EXPECT_EQ(*counts[i], expected);
    }
}

TEST_F(EventFixture, PlayingBackwardsPassesEventsTheOtherWay) {
    Make(EventState(1.0, true, {0.5}, -1.0));
    int& count = Count("at0.5");
    animator->Play("S", 0, 2.0f);
    for (int i = 0; i < 16; ++i) animator->Advance(0.125f);  // 2.0 down to 0.0 passes 1.5 and 0.5
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.0);
}

TEST_F(EventFixture, PlayAtAnEventTimeFiresItThereAndNotEarlierOnes) {
    Make(EventState(1.0, false, {0.25, 0.5, 0.75}));
    int& early = Count("at0.25");
    int& at = Count("at0.5");
    int& late = Count("at0.75");
    animator->Play("S", 0, 0.5f);
    animator->Advance(0.125f);
    EXPECT_EQ(early, 0);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(late, 0);
    animator->Advance(0.125f);
    EXPECT_EQ(late, 1);
    animator->Play("S", 0, 0.5f);  // a replay is a new pass
    animator->Advance(0.5f);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(late, 2);
}

TEST_F(EventFixture, TheTargetOfABlendFiresItsEventsWhileItBlendsIn) {
    Make(R"({"parameters": [{"name": "Go", "type": "bool"}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 1, "loop": true, "transitions": [
            {"to": "B", "duration": 0.5, "conditions": [{"parameter": "Go", "mode": "if"}]}]},
        {"name": "B", "length": 1, "events": [{"time": 0.25, "function": "Early"}]}]}]})");
    int& early = Count("Early");
    animator->SetBool("Go", true);
    animator->Advance(0.0625f);
    animator->Advance(0.25f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(early, 1);
}

TEST_F(EventFixture, AReceiverCanLeaveAndAMissingReceiverIsReportedOnce) {
    Make(EventState(0.125, true, {0.5}));
    int calls = 0;
    const int id = animator->AddEventReceiver("at0.5", [&calls] { ++calls; });
    animator->Advance(0.125f);
    EXPECT_EQ(calls, 1);
    animator->RemoveEventReceiver(id);
    for (int i = 0; i < 4; ++i) animator->Advance(0.125f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(WarningsContaining("animation event \"at0.5\" has no receiver"), 1u);
}

TEST_F(EventFixture, AReceiverThatPlaysAnotherStateDropsTheRestOfThatFramesEvents) {
    Make(EventState(1.0, false, {0.25, 0.5}));
    int& second = Count("at0.5");
    animator->AddEventReceiver("at0.25", [this] { animator->Play("Other", 0, 0.0f); });
    animator->Advance(0.75f);
    EXPECT_TRUE(animator->IsInState(0, "Other"));
    EXPECT_EQ(second, 0);
}

}  // namespace

namespace {

// Frame lengths in seconds: steady 30, 50 and 144 Hz and an uneven mix, over one second.
std::vector<double> Frames(double hz) {
    if (hz > 0.0) return std::vector<double>(static_cast<size_t>(hz), 1.0 / hz);
    std::vector<double> frames;
    for (int i = 0; i < 60; ++i) frames.push_back(i % 3 == 0 ? 0.031 : 0.0107);
    return frames;
}

}  // namespace

// In the fixed-step mode the animator advances once per physics step: an event fires in the same
// step whatever the frame rate, and never between steps.
TEST_F(EventFixture, AFixedStepAnimatorFiresItsEventsAtTheSameStepAtAnyFrameRate) {
    std::vector<int64_t> reference;
    for (double hz : {50.0, 30.0, 144.0, 0.0}) {
        Runtime rt{0.02};
        SceneObject& o = rt.Scenes().CreateScene("Test").CreateObject("Shifter");
        auto& a = o.AddComponent<Animator>(AnimatorControllerLoader::Parse(EventState(0.25, true, {0.5}), "test.json"));
        a.SetUpdateMode(AnimatorUpdateMode::FixedStep);
        std::vector<int64_t> steps;
        a.AddEventReceiver("at0.5", [&] {
            EXPECT_TRUE(rt.GetTime().InPhysicsStep());
            steps.push_back(rt.GetTime().StepCount());
        });
        for (double dt : Frames(hz)) rt.Frame(dt);
        if (reference.empty()) {
            reference = steps;
            EXPECT_EQ(reference.size(), 4u) << "one per 0.25 s cycle";
        }
        EXPECT_EQ(steps, reference) << hz << " Hz";
    }
}

TEST_F(EventFixture, AFrameTimeAnimatorFollowsTheFramesAndAFixedStepOneStandsStillWithoutSteps) {
    Make(EventState(0.25, true, {0.5}));
    int& fired = Count("at0.5");
    runtime.Frame(0.1);
    runtime.Frame(0.05);  // 0.15 s of frames passes the event at 0.125 s
    EXPECT_EQ(fired, 1);
    animator->SetUpdateMode(AnimatorUpdateMode::FixedStep);
    runtime.GetTime().SetTimeScale(0.0f);
    for (int i = 0; i < 50; ++i) runtime.Frame(0.02);
    EXPECT_EQ(fired, 1) << "paused: no steps, no animation";
}
