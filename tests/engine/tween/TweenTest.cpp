/*
 * Runs a runtime frame by frame and checks when tweens move their values, call back and release
 * those who wait for them. With the fixture's quarter-second frames a one-second tween takes four
 * frames. Within a frame, component updates and routines come first and the tweens advance after
 * them, and many of the expected values follow from that order. Further tests cover the value
 * types, the transform helpers and empty handles. The fixed-step test builds its own runtimes,
 * because it compares different frame lengths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// Runs a callback in its frame update, so a test can start a tween in the middle of a frame.
class FrameHook : public Component {
public:
    std::function<void()> onFrame;

protected:
    void OnFrame() override {
        if (onFrame) {
            // The callback is moved into a local before it runs, so it stays alive even if it
            // assigns a new onFrame.
            auto f = std::move(onFrame);
            f();
        }
    }
};

struct TweenFixture : ::testing::Test {
    // The members are initialized in this order and each is built from the ones above it, so the
    // runtime has to stay first. It is then also destroyed last, after the references into it are
    // out of use.
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("T");
    SceneObject& object = scene.CreateObject("host");
    FrameHook& host = object.AddComponent<FrameHook>();
    Tweens& tweens = Tweens::Of(runtime);
    float value = 0.0f;

    // Quarter-second frames keep the arithmetic readable; lift the cap on a frame's game time so
    // they are not cut down to the default 0.1 s.
    TweenFixture() { runtime.GetTime().SetMaximumDeltaTime(1.0f); }

    std::function<void(const float&)> Setter() {
        return [this](const float& v) { value = v; };
    }
    // 0.25 is exact in binary, so four default frames add up to exactly one second without
    // rounding.
    void Frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
};

TEST_F(TweenFixture, OneFacilityPerRuntime) { EXPECT_EQ(&Tweens::Of(runtime), &tweens); }

TEST_F(TweenFixture, LinearTweenStepsOncePerFrameAndEndsExactly) {
    // Each update records the fraction and the value the setter has just received, so the two
    // lists line up: 0.1 + 0.2 * 0.25 = 0.15 comes with the fraction 0.25.
    std::vector<float> values, fractions;
    int completions = 0;
    Tween t = tweens.To(0.1f, 0.3f, 1.0f, Setter()).SetEasing(Easing::Linear).OnUpdate([&](float f) {
        fractions.push_back(f);
        values.push_back(value);
    });
    // Options can still be added through the handle after the tween was started, as long as it has
    // not finished.
    t.OnComplete([&] {
        ++completions;
        EXPECT_EQ(fractions.size(), 4u) << "the last update comes before the completion";
    });
    Frames(4);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], 0.15f, 1e-6f);
    EXPECT_NEAR(values[1], 0.20f, 1e-6f);
    EXPECT_NEAR(values[2], 0.25f, 1e-6f);
    EXPECT_EQ(values[3], 0.3f);  // exactly the end value, not 0.1 + 0.2 * 1
    EXPECT_EQ(fractions, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());
    // Further frames must not complete it a second time.
    Frames(3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, DefaultEasingIsOutQuadAndUpdateFractionIsNotEased) {
    std::vector<float> fractions;
    Tween t = tweens.To(0.0f, 1.0f, 1.0f, Setter()).OnUpdate([&](float f) { fractions.push_back(f); });
    EXPECT_EQ(t.GetEasing(), Easing::OutQuad);
    Frames(2);
    // After half the time OutQuad gives 1 - 0.5^2 = 0.75, while the callback gets the plain time
    // fraction 0.5.
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_EQ(fractions.back(), 0.5f);
}

TEST_F(TweenFixture, TweenStartedBeforeTheFirstFrameMovesInTheFirstFrame) {
    tweens.To(0.0f, 1.0f, 1.0f, Setter()).SetEasing(Easing::Linear);
    EXPECT_EQ(value, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenFixture, TweenStartedDuringAFrameFirstMovesOnTheFollowingFrame) {
    Frames(1);
    // The hook runs among the component updates, so the tween already exists when this frame's
    // tweens advance. It still has to sit that advance out; otherwise its first step would cover
    // time from before it was started.
    host.onFrame = [&] { tweens.To(0.0f, 1.0f, 1.0f, Setter()).SetEasing(Easing::Linear); };
    Frames(1);  // started in this frame's updates, before this frame's advance
    EXPECT_EQ(value, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(value, 0.25f);  // one whole frame of progress, not two
}

TEST_F(TweenFixture, TweenStartedByACompletionWaitsForTheNextFrameToo) {
    // -1 lies outside the tween's range, so finding it unchanged shows that the setter was not
    // called at all, not even with the start value.
    float second = -1.0f;
    tweens.To(0.0f, 1.0f, 0.25f, Setter()).OnComplete([&] {
        tweens.To(0.0f, 1.0f, 1.0f, [&](const float& v) { second = v; }).SetEasing(Easing::Linear);
    });
    Frames(1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(second, -1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(second, 0.25f);
}

TEST_F(TweenFixture, KillStopsWhereItStandsWithoutCompletingButReleasesItsWait) {
    int completions = 0;
    Tween t = tweens.To(0.0f, 1.0f, 1.0f, Setter()).SetEasing(Easing::Linear).OnComplete([&] { ++completions; });
    WaitHandle wait = t.Wait();
    Frames(2);
    EXPECT_FALSE(wait.IsDone());
    t.Kill();
    EXPECT_TRUE(wait.IsDone());
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
    Frames(4);
    // Two of four linear frames give 0.5, and the four frames after the kill leave it there.
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(completions, 0);
    t.Kill();  // again: harmless
    Tween().Kill();
    // The wait of an empty handle is done from the start, so a routine awaiting it is not held up
    // forever.
    EXPECT_TRUE(Tween().Wait().IsDone());
}

TEST_F(TweenFixture, CompletionReleasesTheWaitOnlyAtTheEnd) {
    Tween t = tweens.To(0.0f, 1.0f, 1.0f, Setter());
    WaitHandle wait = t.Wait();
    Frames(3);
    EXPECT_FALSE(wait.IsDone());
    Frames(1);
    EXPECT_TRUE(wait.IsDone());
    t.Kill();  // a finished tween: nothing happens
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenFixture, KillFromInsideItsOwnCallbacksEndsIt) {
    int completions = 0;
    Tween t;
    // The callback refers to t, which is assigned before the first frame runs it. The first update
    // comes at half the time, with the value already at 0.75, and the kill there keeps it from
    // ever reaching 1.
    t = tweens.To(0.0f, 1.0f, 0.5f, Setter()).OnUpdate([&](float) { t.Kill(); }).OnComplete([&] { ++completions; });
    Frames(4);
    EXPECT_EQ(completions, 0);
    EXPECT_GT(value, 0.0f);
    EXPECT_LT(value, 1.0f);

    Tween self;
    float other = 0.0f;
    // The same from inside the setter, which runs before the update callback.
    self = tweens.To(0.0f, 1.0f, 1.0f, [&](const float& v) {
        other = v;
        self.Kill();
    });
    Frames(3);
    EXPECT_GT(other, 0.0f);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenFixture, GameTimeTweenStandsStillAtTimeScaleZeroWhileUnscaledGoesOn) {
    float real = 0.0f;
    Tween scaled = tweens.To(0.0f, 1.0f, 0.5f, Setter()).SetEasing(Easing::Linear);
    Tween unscaled =
        tweens.To(0.0f, 1.0f, 0.5f, [&](const float& v) { real = v; }).SetEasing(Easing::Linear).SetUnscaledTime();
    EXPECT_TRUE(unscaled.UsesUnscaledTime());
    runtime.GetTime().SetTimeScale(0.0f);
    // Twenty frames of 0.05 s are one second of real time, twice the tween's length, but no game
    // time at all.
    Frames(20, 0.05);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(scaled.IsActive());
    EXPECT_EQ(real, 1.0f);
    EXPECT_TRUE(unscaled.IsComplete());

    runtime.GetTime().SetTimeScale(0.5f);  // half speed: 0.05 s frames bring 0.025 s each
    // Ten frames bring 0.25 s of game time, half of the 0.5 s duration; the next ten bring the
    // rest.
    Frames(10, 0.05);
    EXPECT_FLOAT_EQ(value, 0.5f);
    Frames(10, 0.05);
    EXPECT_TRUE(scaled.IsComplete());
}

TEST_F(TweenFixture, ZeroDurationCompletesOnTheFirstAdvance) {
    int completions = 0;
    tweens.To(0.0f, 2.0f, 0.0f, Setter()).OnComplete([&] { ++completions; });
    // Even with no duration the end value is not set inside To, so the caller can still attach its
    // callbacks before anything happens.
    EXPECT_EQ(value, 0.0f);
    Frames(1);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(completions, 1);
}

// The audio fader's pattern: kill the running fade and start the other one from where the volume is.
TEST_F(TweenFixture, FadeInThatInterruptsAFadeOutStartsFromThePartialValue) {
    value = 1.0f;
    // This form takes a getter in place of a start value, so the fade begins wherever the volume
    // stands.
    Tween out = tweens.To<float>([&] { return value; }, Setter(), 0.0f, 1.0f).SetEasing(Easing::Linear);
    WaitHandle outDone = out.Wait();
    Frames(2);
    EXPECT_FLOAT_EQ(value, 0.5f);
    out.Kill();
    EXPECT_TRUE(outDone.IsDone());
    Tween in = tweens.To([&] { return value; }, Setter(), 1.0f, 1.0f).SetEasing(Easing::Linear);
    Frames(1);
    // The new fade covers 0.5 to 1 in one second, so a quarter of the way is 0.5 + 0.5 * 0.25 =
    // 0.625.
    EXPECT_FLOAT_EQ(value, 0.625f);
    Frames(3);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(out.IsComplete());
    EXPECT_TRUE(in.IsComplete());
}

// The tween is taken by value, so the suspended routine keeps its own handle. The marks are held
// by reference and must outlive the routine.
Routine WaitFor(Tween tween, std::vector<int>& marks) {
    marks.push_back(0);
    co_await tween.Wait();
    marks.push_back(1);
}

TEST_F(TweenFixture, RoutineWaitingOnATweenResumesAfterItCompletes) {
    std::vector<int> marks;
    Tween t = tweens.To(0.0f, 1.0f, 1.0f, Setter());
    host.StartRoutine(WaitFor(t, marks));
    Frames(4);  // completes in the fourth frame's advance, after that frame's routines ran
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(marks, (std::vector<int>{0}));
    Frames(1);
    EXPECT_EQ(marks, (std::vector<int>{0, 1}));
}

TEST_F(TweenFixture, RoutineWaitingOnAKilledTweenGoesOn) {
    std::vector<int> marks;
    // Ten seconds are far longer than the frames run here, so only the kill can release the wait.
    Tween t = tweens.To(0.0f, 1.0f, 10.0f, Setter());
    host.StartRoutine(WaitFor(t, marks));
    Frames(2);
    t.Kill();
    // The kill falls between two frames, so the routine goes on in the very next one.
    Frames(1);
    EXPECT_EQ(marks, (std::vector<int>{0, 1}));
}

TEST_F(TweenFixture, EveryValueTypeMovesAlongItsOwnPath) {
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat q = Identity();
    Color c{0, 0, 0, 0};
    const Quat turned = AngleAxis(90.0f, kUp);
    tweens.To(Vec2(0), Vec2(2, -4), 1.0f, [&](const Vec2& v) { v2 = v; }).SetEasing(Easing::Linear);
    tweens.To(Vec3(0), Vec3(1, 2, 3), 1.0f, [&](const Vec3& v) { v3 = v; }).SetEasing(Easing::Linear);
    tweens.To(Vec4(0), Vec4(4), 1.0f, [&](const Vec4& v) { v4 = v; }).SetEasing(Easing::Linear);
    tweens.To(Identity(), turned, 1.0f, [&](const Quat& v) { q = v; }).SetEasing(Easing::Linear);
    tweens.To(Color{0, 0, 0, 0}, Color{1, 0.5f, 0, 1}, 1.0f, [&](const Color& v) { c = v; })
        .SetEasing(Easing::Linear);
    // Half of the duration, so each linear component should stand midway: -4 gives -2, and 3 gives
    // 1.5.
    Frames(2);
    EXPECT_FLOAT_EQ(v2.x, 1.0f);
    EXPECT_FLOAT_EQ(v2.y, -2.0f);
    EXPECT_FLOAT_EQ(v3.z, 1.5f);
    EXPECT_FLOAT_EQ(v4.w, 2.0f);
    // Half way in time is half the angle: a slerp, not a straight line between the quaternions.
    EXPECT_NEAR(Angle(Identity(), q), 45.0f, 1e-3f);
    EXPECT_NEAR(Angle(q, turned), 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    Frames(2);
    // The end is compared exactly, so the last step has to deliver the given end value and not a
    // computed one close to it.
    EXPECT_EQ(q, turned);
    EXPECT_EQ(c, (Color{1, 0.5f, 0, 1}));
}

TEST_F(TweenFixture, TransformHelpersStartFromTheCurrentLocalValues) {
    Transform& tr = object.transform;
    tr.SetLocalScale(Vec3(0.0f));
    // A single number is the target for all axes, hence the checks on both x and z.
    tweens.LocalScale(tr, 1.0f, 1.0f).SetEasing(Easing::Linear);
    Frames(2);
    EXPECT_FLOAT_EQ(tr.LocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(tr.LocalScale().z, 0.5f);
    Frames(2);
    EXPECT_EQ(tr.LocalScale(), Vec3(1.0f));

    const Quat target = AngleAxis(60.0f, kRight);
    // The default easing applies here, so just the end is checked: 0.5 s is two frames.
    tweens.LocalRotation(tr, target, 0.5f);
    Frames(2);
    EXPECT_EQ(tr.LocalRotation(), target);
}

TEST_F(TweenFixture, LocalRotateByTurnsAFullCircle) {
    Transform& tr = object.transform;
    const Quat start = AngleAxis(30.0f, kUp);
    tr.SetLocalRotation(start);
    // A full turn ends at the rotation it began with, so blending between the two ends would not
    // move at all. The helper has to follow the angle itself, which the check half way proves.
    tweens.LocalRotateBy(tr, kForward, 360.0f, 1.0f).SetEasing(Easing::Linear);
    Frames(2);
    // Half way the indicator faces the other way: 180 degrees from where it started.
    EXPECT_NEAR(Angle(start, tr.LocalRotation()), 180.0f, 1e-2f);
    Frames(2);
    EXPECT_NEAR(Angle(start, tr.LocalRotation()), 0.0f, 1e-2f);
}

TEST_F(TweenFixture, OptionsOnAnEmptyHandleAreHarmless) {
    Tween empty;
    empty.SetEasing(Easing::InSine).SetUnscaledTime().OnUpdate([](float) {}).OnComplete([] {});
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsActive());
    EXPECT_EQ(empty.Duration(), 0.0f);
    EXPECT_EQ(empty.Elapsed(), 0.0f);
}

}  // namespace

namespace {

// The value a fixed-step tween of 0.1 s has after each physics step, frames of `frame` seconds.
std::vector<float> FixedStepValues(double frame) {
    // A runtime of its own for each call, so the step count starts at zero and no earlier frames
    // affect the result.
    Runtime rt{0.02};
    Tweens& t = Tweens::Of(rt);
    float v = 0.0f;
    std::vector<float> values;
    // At 0.02 s per step the tween takes five steps, so the eight recorded values should be 0.2,
    // 0.4, 0.6, 0.8 and then 1 four times.
    t.To<float>(0.0f, 1.0f, 0.1f, [&v](const float& x) { v = x; }).SetEasing(Easing::Linear).SetFixedStep();
    rt.AddHook(LoopPhase::AfterPhysicsStep, [&] { values.push_back(v); });
    while (rt.GetTime().StepCount() < 8) rt.Frame(frame);
    // A frame longer than a step can run two steps and overshoot the eighth, so the extra values
    // are cut off to keep the lists comparable.
    values.resize(8);
    return values;
}

}  // namespace

TEST(TweenFixedStep, MovesOncePerPhysicsStepWhateverTheFrameRate) {
    const std::vector<float> reference = FixedStepValues(0.02);
    EXPECT_FLOAT_EQ(reference.front(), 0.2f) << "one step of 0.02 s out of 0.1 s";
    EXPECT_EQ(reference.back(), 1.0f);
    // One frame length is longer than a step and two are shorter, so some frames run several steps
    // and others none. The values are compared exactly, since each step adds the same amount of
    // time whatever the frame.
    for (double frame : {1.0 / 30.0, 1.0 / 144.0, 0.013}) EXPECT_EQ(FixedStepValues(frame), reference) << frame;
}
