#include "engine/camera/ScreenComposer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/camera/CameraTestScene.h"

using namespace engine;
using namespace camtest;

namespace {

constexpr float kAspect = 16.0f / 9.0f;

struct ComposerRig {
    CameraScene s;
    SceneObject& target;
    VirtualCamera& cam;
    ScreenComposer& composer;
    CameraUpdateEnvironment env{kAspect, kUp};

    explicit ComposerRig(const Vec3& cameraPosition, const Vec3& targetPosition)
        : target(s.Target("Rider", targetPosition)),
          cam(s.StillCamera("Chest", cameraPosition)),
          composer(cam.AddStage<ScreenComposer>()) {
        cam.SetLookAt(&target.transform);
        cam.Lens().fovDegrees = 50.0f;
    }
    Vec2 TargetOnScreen() const {
        Vec2 ndc{99, 99};
        ScreenComposer::Project(target.transform.Position(), cam.State().position, cam.State().rotation,
                                cam.State().fovDegrees, kAspect, ndc);
        return ndc;
    }
};

TEST(ScreenComposer, FirstUpdatePutsTheTargetAtTheScreenPosition) {
    ComposerRig rig({0, 0, 0}, {3, 2, 10});
    rig.composer.Settings().screenPosition = {0.6f, 0.4f};
    rig.cam.UpdateCameraState(0.02f, rig.env);
    Vec2 ndc = rig.TargetOnScreen();
    EXPECT_NEAR(ndc.x, 0.2f, 1e-3f);
    EXPECT_NEAR(ndc.y, -0.2f, 1e-3f);
    // No roll: the camera's right axis stays horizontal.
    EXPECT_NEAR(Rotate(rig.cam.State().rotation, kRight).y, 0.0f, 1e-5f);
}

TEST(ScreenComposer, KeepsAFastTargetInsideTheSoftZone) {
    // Heavy damping, a target that runs across and up and down in front of the camera, and looks
    // from below and above: the damping alone would lose it; the soft zone's edge must hold it.
    struct Path {
        Vec3 camera;
        Vec3 start;
        Vec3 velocity;  // m/s
    };
    for (const Path& path : std::vector<Path>{{{0, 0, 0}, {0, 0, 10}, {30, 0, 0}},
                                              {{0, 0, 0}, {0, 0, 10}, {-20, 25, 5}},
                                              {{0, 12, 0}, {0, 0, 8}, {25, 0, -3}},
                                              {{0, -6, 0}, {-5, 0, 8}, {18, 6, 2}}}) {
        ComposerRig rig(path.camera, path.start);
        ScreenComposerSettings& cs = rig.composer.Settings();
        cs.horizontalDamping = cs.verticalDamping = 3.0f;
        cs.deadZoneWidth = cs.deadZoneHeight = 0.1f;
        cs.softZoneWidth = 0.4f;
        cs.softZoneHeight = 0.3f;
        rig.cam.UpdateCameraState(0.02f, rig.env);
        float maxX = 0.0f, maxY = 0.0f;
        for (int i = 0; i < 60; ++i) {
            rig.target.transform.SetPosition(path.start + path.velocity * (0.02f * static_cast<float>(i + 1)));
            rig.cam.UpdateCameraState(0.02f, rig.env);
            Vec2 ndc = rig.TargetOnScreen();
            maxX = std::fmax(maxX, std::fabs(ndc.x));
            maxY = std::fmax(maxY, std::fabs(ndc.y));
        }
        // Soft-zone fractions of the screen are also its half-extents in device coordinates.
        EXPECT_LE(maxX, 0.4f + 1e-3f) << "path from " << path.start.x;
        EXPECT_LE(maxY, 0.3f + 1e-3f) << "path from " << path.start.x;
        // ... and the damping really let it drift out to the soft zone's edge.
        EXPECT_GT(std::fmax(maxX, maxY), 0.29f);
    }
}

TEST(ScreenComposer, DoesNotTurnWhileTheTargetStaysInTheDeadZone) {
    ComposerRig rig({0, 0, 0}, {0, 0, 10});
    rig.composer.Settings().deadZoneWidth = 0.2f;
    rig.cam.UpdateCameraState(0.02f, rig.env);
    Quat before = rig.cam.State().rotation;
    rig.target.transform.SetPosition({1, 0, 10});  // ndc x ≈ 0.12, inside ±0.2
    rig.cam.UpdateCameraState(0.02f, rig.env);
    EXPECT_LT(Angle(before, rig.cam.State().rotation), 1e-4f);
}

TEST(ScreenComposer, DampedTurnApproachesTheDeadZoneEdge) {
    ComposerRig rig({0, 0, 0}, {0, 0, 10});
    ScreenComposerSettings& cs = rig.composer.Settings();
    cs.deadZoneWidth = 0.1f;
    cs.softZoneWidth = 1.0f;
    cs.horizontalDamping = 0.5f;
    rig.cam.UpdateCameraState(0.02f, rig.env);
    rig.target.transform.SetPosition({4, 0, 10});
    std::vector<float> xs;
    for (int i = 0; i < 100; ++i) {
        rig.cam.UpdateCameraState(0.02f, rig.env);
        xs.push_back(rig.TargetOnScreen().x);
    }
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_LE(xs[i], xs[i - 1] + 1e-6f);  // monotone, no overshoot
    EXPECT_NEAR(xs.back(), 0.1f, 1e-3f);
}

TEST(ScreenComposer, ZeroDampingAndZeroSoftZoneLockTheTarget) {
    // The state a trick-following camera fades to during a flip.
    ComposerRig rig({0, 0, 0}, {0, 0, 10});
    ScreenComposerSettings& cs = rig.composer.Settings();
    cs.horizontalDamping = cs.verticalDamping = 0.0f;
    cs.softZoneWidth = cs.softZoneHeight = 0.0f;
    cs.deadZoneWidth = 0.3f;  // cannot exceed the soft zone
    rig.cam.UpdateCameraState(0.02f, rig.env);
    for (Vec3 p : {Vec3(6, 3, 5), Vec3(-8, -2, 4), Vec3(1, 7, 9)}) {
        rig.target.transform.SetPosition(p);
        rig.cam.UpdateCameraState(0.02f, rig.env);
        Vec2 ndc = rig.TargetOnScreen();
        EXPECT_NEAR(ndc.x, 0.0f, 1e-3f);
        EXPECT_NEAR(ndc.y, 0.0f, 1e-3f);
    }
}

}  // namespace
