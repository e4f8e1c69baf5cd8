/*
 * Checks where the orbit camera stands, how its X and Y axes steer it and how recentering brings
 * them back, against positions worked out by hand. Each test builds an OrbitScene, changes axes,
 * settings or the target, steps the camera through Run and then reads State. Position damping is
 * zero, so a single frame is enough to reach the expected place. Y runs from 0 at the bottom ring
 * to 1 at the top, and X is a heading in degrees.
 */
#include "engine/camera/FreeLookCamera.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Errors.h"
#include "tests/engine/camera/CameraTestScene.h"

using namespace engine;
using namespace camtest;

namespace {

struct OrbitScene {
    CameraScene s;
    SceneObject& target = s.Target("Bike", {1, 0, 2});
    FreeLookCamera& cam = s.scene.CreateObject("FreeLook").AddComponent<FreeLookCamera>();
    CameraUpdateEnvironment env;

    // The arguments of OrbitRig are height, then radius. The three rings differ in both, so a
    // mixed-up ring shows in the position.
    OrbitScene() {
        cam.SetFollow(&target.transform);
        cam.Settings().positionDamping = {0, 0, 0};
        cam.GetRig(FreeLookCamera::kTopRig) = OrbitRig(5.0f, 2.0f);
        cam.GetRig(FreeLookCamera::kMiddleRig) = OrbitRig(2.0f, 6.0f);
        cam.GetRig(FreeLookCamera::kBottomRig) = OrbitRig(0.5f, 3.0f);
    }
    // The time is the total, not the step: Run(0.9f, 45) makes 45 updates of 0.02 s.
    void Run(float seconds, int frames) {
        for (int i = 0; i < frames; ++i) cam.UpdateCameraState(seconds / static_cast<float>(frames), env);
    }
};

TEST(FreeLookCamera, YAxisPicksTheRings) {
    struct Case {
        float y;
        float height, radius;
    };
    // For Y = 0 the bottom ring puts the camera at (1, 0.5, -1): 0.5 m above the target and 3 m
    // behind it.
    for (Case c : std::vector<Case>{{0.0f, 0.5f, 3.0f}, {0.5f, 2.0f, 6.0f}, {1.0f, 5.0f, 2.0f}}) {
        OrbitScene o;
        o.cam.YAxis().SetValue(c.y);
        o.Run(0.02f, 1);
        Vec3 expected = Vec3(1, 0, 2) + Vec3(0, c.height, -c.radius);
        EXPECT_LT(Distance(o.cam.State().position, expected), 1e-5f) << "Y = " << c.y;
        // Without aim stages it looks straight at the target.
        Vec3 toTarget = Normalized(Vec3(1, 0, 2) - o.cam.State().position);
        EXPECT_GT(Dot(Rotate(o.cam.State().rotation, kForward), toTarget), 0.99999f) << "Y = " << c.y;
    }
}

TEST(FreeLookCamera, PathBetweenRingsIsStraightWithoutCurvatureAndBendsOutWithIt) {
    OrbitScene o;
    o.cam.Settings().splineCurvature = 0.0f;
    Vec3 straight = o.cam.OrbitOffset(0.25f);
    // Y = 0.25 lies halfway between the bottom and middle rings: height (0.5 + 2) / 2 = 1.25,
    // radius (3 + 6) / 2 = 4.5.
    EXPECT_LT(Distance(straight, Vec3(0, 1.25f, -4.5f)), 1e-5f);
    o.cam.Settings().splineCurvature = 1.0f;
    EXPECT_LT(Distance(o.cam.OrbitOffset(0.5f), Vec3(0, 2, -6)), 1e-5f);  // still through the ring
    EXPECT_NE(o.cam.OrbitOffset(0.25f), straight);
}

TEST(FreeLookCamera, XAxisOrbitsAroundTheTarget) {
    OrbitScene o;
    o.cam.XAxis().SetValue(90.0f);
    o.Run(0.02f, 1);
    // Heading 90 faces +x, so the camera sits 6 m to the target's -x side.
    EXPECT_LT(Distance(o.cam.State().position, Vec3(1 - 6, 2, 2)), 1e-4f);
}

TEST(FreeLookCamera, HeadingRecenteringReturnsToTheTargetHeadingAfterTheWait) {
    OrbitScene o;
    AxisRecentering& r = o.cam.Settings().headingRecentering;
    r.enabled = true;
    r.waitTime = 1.0f;
    r.recenteringTime = 0.5f;
    o.Run(0.02f, 1);
    o.target.transform.SetRotation(AngleAxis(90, kUp));  // the bike turned right
    o.Run(0.9f, 45);
    EXPECT_EQ(o.cam.XAxis().Value(), 0.0f);  // still waiting
    o.Run(1.1f, 55);                          // 0.1 s of waiting left, then 1 s of return
    EXPECT_NEAR(o.cam.XAxis().Value(), 90.0f, 1.0f);
    Vec3 behind = Vec3(1, 0, 2) + Vec3(-6, 2, 0);
    // One degree of heading left over at radius 6 m is about 0.105 m of arc, which the tolerance
    // has to admit.
    EXPECT_LT(Distance(o.cam.State().position, behind), 0.15f);
}

TEST(FreeLookCamera, RecenteringSwitchesOffAndOnAtRunTime) {
    OrbitScene o;
    FreeLookSettings& fs = o.cam.Settings();
    fs.headingRecentering = {true, 0.0f, 0.2f};
    fs.yAxisRecentering = {true, 0.0f, 0.2f};
    o.cam.YAxis().SetValue(1.0f);
    o.target.transform.SetRotation(AngleAxis(-60, kUp));
    // What the game does while the player orbits.
    fs.headingRecentering.enabled = false;
    fs.yAxisRecentering.enabled = false;
    o.Run(2.0f, 100);
    // The comparison is exact because recentering that is switched off must not touch the axis at
    // all, even over 2 s.
    EXPECT_EQ(o.cam.XAxis().Value(), 0.0f);
    EXPECT_EQ(o.cam.YAxis().Value(), 1.0f);
    fs.headingRecentering.enabled = true;
    fs.yAxisRecentering.enabled = true;
    o.Run(2.0f, 100);
    EXPECT_NEAR(o.cam.XAxis().Value(), -60.0f, 0.01f);
    // The Y axis recenters to 0.5, the middle ring.
    EXPECT_NEAR(o.cam.YAxis().Value(), 0.5f, 1e-3f);
}

TEST(FreeLookCamera, TargetHeadingBindingSwingsWithTheTarget) {
    OrbitScene o;
    o.cam.Settings().heading = OrbitHeading::TargetHeading;
    o.target.transform.SetRotation(AngleAxis(90, kUp));
    o.Run(0.02f, 1);
    // Here X is measured from the target's heading, so it stays 0 while the frame turns; the
    // position equals that of X = 90 above.
    EXPECT_EQ(o.cam.XAxis().Value(), 0.0f);
    EXPECT_NEAR(o.cam.FrameHeading(), 90.0f, 1e-3f);
    EXPECT_LT(Distance(o.cam.State().position, Vec3(1 - 6, 2, 2)), 1e-4f);
}

TEST(FreeLookCamera, RigIndexOutOfRangeIsAnError) {
    OrbitScene o;
    // The valid indices are 0 to 2, so these are the nearest ones on either side.
    EXPECT_THROW(o.cam.GetRig(3), IndexOutOfRangeError);
    EXPECT_THROW(o.cam.GetRig(-1), IndexOutOfRangeError);
}

}  // namespace
