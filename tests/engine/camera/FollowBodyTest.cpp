#include "engine/camera/FollowBody.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/camera/CameraDamping.h"
#include "tests/engine/camera/CameraTestScene.h"

using namespace engine;
using namespace camtest;

namespace {

struct FollowRig {
    CameraScene s;
    SceneObject& target = s.Target("Bike", {0, 0, 0});
    VirtualCamera& cam = s.StillCamera("Follow", {0, 0, 0});
    FollowBody& body = cam.AddStage<FollowBody>();
    CameraUpdateEnvironment env;

    FollowRig(const Vec3& damping, FollowBinding binding = FollowBinding::LockToTargetWithWorldUp) {
        cam.SetFollow(&target.transform);
        body.Settings().binding = binding;
        body.Settings().followOffset = {0, 2, -5};
        body.Settings().positionDamping = damping;
        cam.UpdateCameraState(0.02f, env);  // the first update places the camera without damping
    }
    void Run(float seconds, int frames) {
        for (int i = 0; i < frames; ++i) cam.UpdateCameraState(seconds / static_cast<float>(frames), env);
    }
};

TEST(CameraDamping, FractionLaw) {
    EXPECT_FLOAT_EQ(DampFraction(0.0f, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(DampFraction(1.0f, -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(DampFraction(1.0f, 0.0f), 0.0f);
    EXPECT_NEAR(DampFraction(1.0f, 1.0f), 0.99f, 1e-6f);
    // Two half frames leave the same remainder as one whole one.
    float half = 1.0f - DampFraction(0.7f, 0.05f);
    EXPECT_NEAR(half * half, 1.0f - DampFraction(0.7f, 0.1f), 1e-6f);
}

TEST(FollowBody, FirstUpdatePlacesTheCameraAtTheOffset) {
    FollowRig rig({1, 1, 1});
    EXPECT_EQ(rig.cam.State().position, Vec3(0, 2, -5));
}

TEST(FollowBody, ZeroDampingSnapsToTheMovedTarget) {
    FollowRig rig({0, 0, 0});
    rig.target.transform.SetPositionAndRotation({3, 1, 7}, AngleAxis(90, kUp));
    rig.Run(0.02f, 1);
    // Heading 90: the target faces +x, so "behind" is -x.
    Vec3 expected = Vec3(3, 1, 7) + Vec3(-5, 2, 0);
    EXPECT_LT(Distance(rig.cam.State().position, expected), 1e-5f);
    EXPECT_NEAR(HeadingOf(rig.cam.State().rotation), 90.0f, 1e-3f);
}

TEST(FollowBody, DampingConvergesAtTheSameRateForAnyFrameSplit) {
    // A 10 m jump of the target along its forward axis, 1 s of z damping: 1 % of the gap is left
    // after 1 s, whether that second came in 5, 20 or 80 frames.
    for (int frames : {5, 20, 80}) {
        FollowRig rig({0, 0, 1});
        rig.target.transform.SetPosition({0, 0, 10});
        rig.Run(1.0f, frames);
        EXPECT_NEAR(rig.cam.State().position.z, 5.0f - 0.1f, 1e-3f) << frames << " frames";
        EXPECT_NEAR(rig.cam.State().position.y, 2.0f, 1e-5f);
        rig.Run(2.0f, frames);
        EXPECT_NEAR(rig.cam.State().position.z, 5.0f, 1e-4f) << "converged, " << frames << " frames";
    }
}

TEST(FollowBody, DampingIsPerAxisOfTheTargetFrame) {
    FollowRig rig({0, 2, 0});  // lags only vertically
    rig.target.transform.SetPosition({4, 4, 4});
    rig.Run(0.1f, 5);
    Vec3 p = rig.cam.State().position;
    EXPECT_NEAR(p.x, 4.0f, 1e-5f);
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);
    EXPECT_GT(4.0f + 2.0f - p.y, 2.0f);  // still most of the 4 m climb to go
}

TEST(FollowBody, AngularDampingLagsTheTurnAndZeroLocksIt) {
    struct Case {
        float yawDamping;
        float headingAfterHalfSecond;
    };
    for (Case c : std::vector<Case>{{0.0f, 90.0f}, {0.5f, 90.0f * 0.99f}, {5.0f, 90.0f * (1.0f - std::pow(0.01f, 0.1f))}}) {
        FollowRig rig({0, 0, 0}, FollowBinding::LockToTarget);
        rig.body.Settings().yawDamping = c.yawDamping;
        rig.target.transform.SetRotation(AngleAxis(90, kUp));
        rig.Run(0.5f, 25);
        EXPECT_NEAR(HeadingOf(rig.body.DampedFrame()), c.headingAfterHalfSecond, 0.05f) << "damping " << c.yawDamping;
    }
}

TEST(FollowBody, PitchDampingChangedAtRunTimeTakesEffect) {
    // What a trick-following camera does: its angular damping fades to 0 while the bike flips.
    FollowRig rig({0, 0, 0}, FollowBinding::LockToTarget);
    rig.body.Settings().pitchDamping = 2.0f;
    rig.target.transform.SetRotation(AngleAxis(60, kRight));
    rig.Run(0.1f, 5);
    EXPECT_GT(Angle(rig.body.DampedFrame(), rig.target.transform.Rotation()), 30.0f);
    rig.body.Settings().pitchDamping = 0.0f;
    rig.Run(0.02f, 1);
    EXPECT_LT(Angle(rig.body.DampedFrame(), rig.target.transform.Rotation()), 1e-2f);
}

}  // namespace
