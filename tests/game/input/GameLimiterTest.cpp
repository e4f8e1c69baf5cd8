#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/input/GameInputTestSupport.h"
#include "game/input/Processors/AxisSensitivityProcessor.h"
#include "game/input/Processors/StickSensitivityProcessor.h"

namespace {

using engine::Vec2;
using Scripts::Input::Processors::AxisSensitivityProcessor;
using Scripts::Input::Processors::StickSensitivityProcessor;

TEST(AxisSensitivityProcessorTest, MovesAtMostTheStepAndLandsOnTheTarget) {
    struct Case {
        float sensitivity;
        float target;
        float dt;
        int frames;
        float current;
    };
    for (const Case& c : {Case{4, 1, 0.016f, 1, 0.064f}, Case{4, -1, 0.1f, 2, -0.8f},
                          Case{4, -1, 0.1f, 20, -1}, Case{6, 1, 0.05f, 4, 1}, Case{0, 1, 0.1f, 10, 0},
                          Case{4, 0.03f, 0.016f, 1, 0.03f}}) {
        AxisSensitivityProcessor limiter;
        limiter.Sensitivity = c.sensitivity;
        limiter.Target = c.target;
        float value = 0.0f;
        for (int i = 0; i < c.frames; ++i) value = limiter.Process(c.dt);
        EXPECT_NEAR(value, c.current, 1e-6f) << c.sensitivity << " " << c.target << " " << c.frames;
        EXPECT_EQ(value, limiter.Current());
    }
}

TEST(AxisSensitivityProcessorTest, FullSwingTakesTwoOverSensitivity) {
    AxisSensitivityProcessor limiter;
    limiter.Target = -1.0f;
    limiter.Process(1.0f);
    limiter.Target = 1.0f;
    int frames = 0;
    while (limiter.Current() < 1.0f && frames < 1000) {
        limiter.Process(0.01f);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.01f, 0.5f, 0.011f);  // 2 / 4 s, to within one frame
}

TEST(StickSensitivityProcessorTest, MovesAlongTheStraightLine) {
    StickSensitivityProcessor limiter;
    limiter.Target = Vec2(3.0f, 4.0f);  // distance 5
    const Vec2 step = limiter.Process(0.25f);  // 1 unit at 4 per second
    EXPECT_NEAR(step.x, 0.6f, 1e-6f);
    EXPECT_NEAR(step.y, 0.8f, 1e-6f);
    limiter.Target = step;
    EXPECT_EQ(limiter.Process(0.0f), step);  // distance 0: unchanged even with no time
    limiter.Sensitivity = 0.0f;
    limiter.Target = Vec2(0.0f);
    EXPECT_EQ(limiter.Process(1.0f), step);  // zero sensitivity freezes
    limiter.Sensitivity = 100.0f;
    EXPECT_EQ(limiter.Process(0.1f), Vec2(0.0f));
}

// The controls tutorial disables the whole set while it is shown; a jump in its crouch at that
// moment is given up, and nothing is left half-pressed when the set comes back.
TEST(GameDisableTest, TutorialMidJumpCancelsAndComesBackClean) {
    loamline::test::GameInputRig rig;
    loamline::test::PhaseLog log;
    log.Watch(rig.Action("Bike/Jump"));
    rig.Set("<Keyboard>/q", 1.0f, 0.0);
    rig.Set("<Keyboard>/q", 0.0f, 0.05);
    rig.Set("<Keyboard>/q", 1.0f, 0.1);
    EXPECT_EQ(rig.Action("Bike/Jump")->Phase(), engine::InputActionPhase::Started);
    rig.system.Actions()->Disable();
    EXPECT_EQ(rig.Action("Bike/Jump")->Phase(), engine::InputActionPhase::Disabled);
    rig.Set("<Keyboard>/q", 0.0f, 2.0);  // released while the tutorial is up
    rig.system.Actions()->Enable();
    rig.Set("<Keyboard>/q", 1.0f, 3.0);
    rig.Set("<Keyboard>/q", 0.0f, 3.05);
    rig.Set("<Keyboard>/q", 1.0f, 3.1);
    rig.Set("<Keyboard>/q", 0.0f, 4.0);
    const std::vector<std::string> expected = {"Bike/Jump Started @0.1 = 1", "Bike/Jump Canceled @0.1 = 0",
                                               "Bike/Jump Started @3.1 = 1", "Bike/Jump Performed @4 = 0"};
    EXPECT_EQ(log.entries, expected);
}

TEST(InputServiceTest, GameTimeClockFollowsTheScaledClock) {
    engine::Runtime runtime{0.02};
    engine::InputSystem& input = engine::InputSystem::Install(runtime, engine::InputSystem::Clock::GameTime);
    EXPECT_EQ(runtime.FindService<engine::InputSystem>(), &input);
    runtime.Frame(0.05);
    runtime.GetTime().SetTimeScale(0.5f);
    runtime.Frame(0.05);
    EXPECT_DOUBLE_EQ(input.ClockTime(), 0.075);
    // Game-time input is delivered at the start of each physics step, up to that step's time.
    EXPECT_DOUBLE_EQ(input.Now(), 0.06);
}

}  // namespace
