/*
 * Steps a scene with still cameras frame by frame and checks which one the brain shows and what
 * pose it reports. Tests change priorities or switch cameras off between frames, and the brain
 * notices at its next update. That update starts the blend at weight 0, so the frames after it are
 * the ones that advance it. The later tests add a moving target and camera stages, to check the
 * order of updates within a frame and that a whole ride can be repeated exactly.
 */
#include "engine/camera/CameraBrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/camera/FollowBody.h"
#include "engine/camera/PerlinShake.h"
#include "engine/camera/ScreenComposer.h"
#include "tests/engine/camera/CameraTestScene.h"

using namespace engine;
using namespace camtest;

namespace {

// Ten of these fill the 0.5 s blend, and five reach its middle.
constexpr float kFrame = 0.05f;

// Moves its object forward in the frame update and sideways in the after-frame phase, like the
// bike (frame) and the rider's body placement (after frame).
class Mover : public Component {
protected:
    void OnFrame() override { GetTransform().SetPosition(GetTransform().Position() + Vec3(0, 0, 1)); }
    // The two moves go along different axes, so a camera that reads the position too early is off
    // by a whole unit in x and the phase at fault can be told from the error.
    void OnAfterFrame() override { GetTransform().SetPosition(GetTransform().Position() + Vec3(1, 0, 0)); }
};

// The scene is declared first because the cameras and the brain are made from it. A starts live
// with the higher priority; B stands 10 along x and turned by 90 degrees, so halfway through a
// blend reads as x = 5 and heading 45.
struct BrainTest : ::testing::Test {
    CameraScene s;
    VirtualCamera& a = s.StillCamera("A", {0, 0, 0}, Euler(0, 0, 0), 1);
    VirtualCamera& b = s.StillCamera("B", {10, 0, 0}, Euler(0, 90, 0), 0);
    CameraBrain& brain = s.Brain();

    void Frames(int n, float seconds = kFrame) {
        for (int i = 0; i < n; ++i) s.runtime.Frame(seconds);
    }
};

TEST(BlendCurve, EaseInOutIsSymmetricAndHalfAtHalf) {
    struct Case {
        float u, weight;
    };
    // The weights follow 3u² - 2u³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Values of u
    // outside 0 to 1 are held at the ends.
    for (Case c : std::vector<Case>{{0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1.0f, 1.0f},
                                    {-1.0f, 0.0f}, {2.0f, 1.0f}}) {
        EXPECT_FLOAT_EQ(EvaluateBlendCurve(BlendCurve::EaseInOut, c.u), c.weight) << "u = " << c.u;
    }
    EXPECT_FLOAT_EQ(EvaluateBlendCurve(BlendCurve::Linear, 0.3f), 0.3f);
    // A cut has full weight from the very start, so the new camera shows at once.
    EXPECT_FLOAT_EQ(EvaluateBlendCurve(BlendCurve::Cut, 0.0f), 1.0f);
}

TEST_F(BrainTest, ShowsHighestPriorityAndCutsOnFirstFrame) {
    Frames(1);
    EXPECT_EQ(brain.ActiveCamera(), &a);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(brain.State().position, Vec3(0, 0, 0));
    // The brain's own transform is the main camera's pose.
    EXPECT_EQ(brain.GetTransform().Position(), Vec3(0, 0, 0));
}

TEST_F(BrainTest, EqualPrioritiesGoToTheCameraEnabledLast) {
    // Now level with A, B wins because it was created, and so enabled, later.
    b.SetPriority(1);
    Frames(1);
    EXPECT_EQ(brain.ActiveCamera(), &b);
    // Switching A off and on again makes it the one enabled last, with no change of priority.
    a.SetEnabled(false);
    a.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(brain.ActiveCamera(), &a);
}

TEST_F(BrainTest, MidBlendPoseIsHalfwayWithEaseInOut) {
    Frames(1);
    b.SetPriority(2);
    Frames(1);  // the change is seen: the blend starts from A's pose
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_EQ(brain.ActiveCamera(), &b);
    EXPECT_NEAR(brain.State().position.x, 0.0f, 1e-5f);

    Frames(5);  // 0.25 s of a 0.5 s blend
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_NEAR(brain.BlendWeight(), 0.5f, 1e-4f);
    EXPECT_NEAR(brain.State().position.x, 5.0f, 1e-3f);
    EXPECT_NEAR(HeadingOf(brain.State().rotation), 45.0f, 1e-2f);

    Frames(1);  // 0.3 s: the ease-in-out curve is ahead of the straight line after half time
    EXPECT_NEAR(brain.State().position.x, 10.0f * EvaluateBlendCurve(BlendCurve::EaseInOut, 0.6f), 1e-3f);
    // At u = 0.6 the curve gives 1.08 - 0.432 = 0.648, so x is 6.48 where a straight line would
    // give 6.
    EXPECT_GT(brain.State().position.x, 6.0f);

    // These complete ten frames since the blend began, which is 0.5 s. The pose must then equal
    // B's exactly, with no remainder of A.
    Frames(4);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(brain.State().position, Vec3(10, 0, 0));
}

TEST_F(BrainTest, BlendRunsOnTheSelectedClock) {
    struct Case {
        bool unscaled;
        bool finishes;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        CameraScene t;
        VirtualCamera& first = t.StillCamera("A", {0, 0, 0}, Identity(), 1);
        VirtualCamera& second = t.StillCamera("B", {10, 0, 0}, Identity(), 0);
        CameraBrain& br = t.Brain();
        br.Settings().blendOnUnscaledTime = c.unscaled;
        t.runtime.Frame(kFrame);
        // Set after the first frame, so A is already live when scaled time stops. The 20 frames
        // that follow are 1 s of unscaled time, twice the blend, but none on the scaled clock,
        // where the blend stays at its start.
        t.runtime.GetTime().SetTimeScale(0.0f);  // a paused game
        second.SetPriority(2);
        for (int i = 0; i < 20; ++i) t.runtime.Frame(kFrame);
        EXPECT_EQ(br.IsBlending(), !c.finishes) << "unscaled " << c.unscaled;
        EXPECT_NEAR(br.State().position.x, c.finishes ? 10.0f : 0.0f, 1e-4f) << "unscaled " << c.unscaled;
        (void)first;
    }
}

TEST_F(BrainTest, InterruptedBlendContinuesFromThePoseOnScreen) {
    VirtualCamera& c = s.StillCamera("C", {0, 10, 0}, Identity(), 0);
    Frames(1);
    b.SetPriority(2);
    // One frame to start the blend and five to reach its middle, so C takes over while the view is
    // between A and B.
    Frames(6);
    Vec3 onScreen = brain.State().position;
    c.SetPriority(3);
    Frames(1);
    EXPECT_EQ(brain.ActiveCamera(), &c);
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_LT(Distance(brain.State().position, onScreen), 1e-4f);
    // The new blend starts from a stored pose and not from a camera, so there is none to name.
    EXPECT_EQ(brain.BlendingFrom(), nullptr);
    Frames(10);
    EXPECT_EQ(brain.State().position, Vec3(0, 10, 0));
}

TEST_F(BrainTest, OutgoingCameraGoingAwayMidBlendFreezesItsPose) {
    Frames(1);
    b.SetPriority(2);
    Frames(2);
    EXPECT_EQ(brain.BlendingFrom(), &a);
    s.runtime.Destroy(a.Object());  // gone at the end of the next frame
    // One of the two frames above started the blend and the other advanced it by 0.05 s; these
    // four bring it to 0.25 s. A disappears during them, and its last pose must go on serving as
    // the start.
    Frames(4);  // 0.25 s into the blend: halfway between A's last pose and B
    EXPECT_EQ(brain.BlendingFrom(), nullptr);
    EXPECT_NEAR(brain.State().position.x, 5.0f, 1e-3f);
    Frames(5);
    EXPECT_EQ(brain.State().position, Vec3(10, 0, 0));
}

TEST_F(BrainTest, LiveCameraGoingAwayBlendsFromItsLastPose) {
    Frames(1);
    // B is the only camera left, so it takes over despite its lower priority. The view still
    // blends from where A stood and does not cut.
    a.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(brain.ActiveCamera(), &b);
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_NEAR(brain.State().position.x, 0.0f, 1e-5f);
    Frames(5);
    EXPECT_NEAR(brain.State().position.x, 5.0f, 1e-3f);
}

TEST_F(BrainTest, ActivationCallbackNamesBothCameras) {
    std::vector<std::pair<VirtualCameraBase*, VirtualCameraBase*>> seen;
    brain.RegisterOnCameraActivated([&](VirtualCameraBase& now, VirtualCameraBase* before) {
        seen.push_back({&now, before});
    });
    Frames(1);
    b.SetPriority(2);
    Frames(1);
    ASSERT_EQ(seen.size(), 2u);
    // The first activation has no camera before it, so the callback receives null and must be
    // ready for that.
    EXPECT_EQ(seen[0], (std::pair<VirtualCameraBase*, VirtualCameraBase*>{&a, nullptr}));
    EXPECT_EQ(seen[1], (std::pair<VirtualCameraBase*, VirtualCameraBase*>{&b, &a}));
}

TEST_F(BrainTest, FieldOfViewBlendsToo) {
    a.Lens().fovDegrees = 40.0f;
    b.Lens().fovDegrees = 80.0f;
    Frames(1);
    b.SetPriority(2);
    Frames(6);
    EXPECT_NEAR(brain.State().fovDegrees, 60.0f, 1e-2f);
}

TEST(CameraBrain, UpdatesAfterTheOtherAfterFrameWork) {
    CameraScene s;
    CameraBrain& brain = s.Brain();  // made first, still runs last in its phase
    SceneObject& bike = s.Target("Bike", {0, 0, 0});
    bike.AddComponent<Mover>();
    VirtualCamera& cam = s.StillCamera("Follow", {0, 0, 0}, Identity(), 1);
    cam.SetFollow(&bike.transform);
    FollowBody& body = cam.AddStage<FollowBody>();
    // Without damping the camera sits exactly at the offset, so the comparison can be exact. A
    // brain that updated before the mover's after-frame step would trail by 1 in x.
    body.Settings().positionDamping = {0, 0, 0};
    body.Settings().followOffset = {0, 2, -5};
    for (int i = 0; i < 3; ++i) {
        s.runtime.Frame(kFrame);
        EXPECT_EQ(brain.State().position, bike.transform.Position() + Vec3(0, 2, -5)) << "frame " << i;
    }
}

TEST(CameraBrain, SameRideGivesTheSamePictures) {
    auto ride = [] {
        CameraScene s;
        SceneObject& bike = s.Target("Bike", {0, 0, 0});
        VirtualCamera& follow = s.StillCamera("Follow", {0, 0, 0}, Identity(), 1);
        follow.SetFollow(&bike.transform);
        follow.SetLookAt(&bike.transform);
        follow.AddStage<FollowBody>().Settings().yawDamping = 0.4f;
        follow.AddStage<ScreenComposer>();
        follow.AddStage<PerlinShake>().Settings().profile = NoiseProfile::Handheld();
        VirtualCamera& other = s.StillCamera("Other", {5, 5, 5}, Identity(), 0);
        CameraBrain& brain = s.Brain();
        std::vector<CameraState> frames;
        for (int i = 0; i < 120; ++i) {
            float t = 0.02f * static_cast<float>(i);
            bike.transform.SetPositionAndRotation({3.0f * std::sin(t), 0.0f, 8.0f * t}, AngleAxis(20.0f * std::cos(t), kUp));
            follow.Noise<PerlinShake>()->SetAmplitudeGain(0.8f);
            // Brings a change of camera into the middle of the ride, so that a blend is compared
            // too.
            if (i == 60) other.SetPriority(2);
            // Frame lengths cycle through 0.020, 0.021 and 0.022 s, so damping and noise are
            // repeated over uneven steps.
            s.runtime.Frame(0.02 + 0.001 * (i % 3));
            frames.push_back(brain.State());
        }
        return frames;
    };
    // Each ride builds its own scene, and the states must match exactly. A random seed or state
    // kept from one scene to the next would make them differ.
    EXPECT_EQ(ride(), ride());
}

}  // namespace
