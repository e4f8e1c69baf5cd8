#include "engine/camera/AxisInputProvider.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/camera/BoundAxisProvider.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/InputAxis.h"
#include "engine/camera/PovAim.h"
#include "tests/engine/camera/CameraTestScene.h"

using namespace engine;
using namespace camtest;

namespace {

// A provider that turns the bound values into their change since the previous query: the kind
// of override a game writes for drag input.
class DeltaProvider : public BoundAxisProvider {
public:
    float GetAxisValue(int axis) override {
        float v = BoundAxisProvider::GetAxisValue(axis);
        float d = v - _prev[static_cast<size_t>(axis)];
        _prev[static_cast<size_t>(axis)] = v;
        return d;
    }

private:
    std::array<float, 3> _prev{};
};

struct FixedProvider : AxisInputProvider {
    std::array<float, 3> values{};
    int queries = 0;
    float GetAxisValue(int axis) override {
        ++queries;
        return values[static_cast<size_t>(axis)];
    }
};

TEST(InputAxis, RateAndGainModesWrapAndClamp) {
    InputAxis heading(kOrbitXAxis);
    heading.Update(1.0f, 0.5f);  // 300 deg/s for 0.5 s
    EXPECT_FLOAT_EQ(heading.Value(), 150.0f);
    heading.Update(1.0f, 0.2f);
    EXPECT_FLOAT_EQ(heading.Value(), -150.0f);  // wrapped past 180

    InputAxis height(kOrbitYAxis);
    height.Update(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(height.Value(), 1.0f);  // clamped

    InputAxisSettings gain = kOrbitXAxis;
    gain.speedMode = AxisSpeedMode::InputValueGain;
    gain.inputGain = 90.0f;
    InputAxis drag(gain);
    drag.Update(0.25f, 0.001f);
    EXPECT_FLOAT_EQ(drag.Value(), 22.5f);  // independent of the frame time
}

TEST(InputAxis, InputRestartsTheRecenteringWait) {
    AxisRecentering r{true, 1.0f, 0.5f};
    for (bool nudge : {false, true}) {
        InputAxis axis(kOrbitXAxis);
        axis.SetValue(40.0f);
        for (int i = 0; i < 28; ++i) {
            axis.Update(nudge && i == 10 ? 0.01f : 0.0f, 0.05f);  // a nudge 0.55 s in
            axis.Recenter(r, 0.0f, 0.05f);
        }
        if (nudge) {
            // 1.4 s in, but only 0.85 s since the nudge: no return yet.
            EXPECT_NEAR(axis.Value(), 40.0f + 0.01f * 300.0f * 0.05f, 1e-4f);
        } else {
            EXPECT_LT(axis.Value(), 10.0f);  // returning since 1 s in
        }
    }
}

TEST(AxisInput, ProviderOnTheCameraObjectIsUsed) {
    CameraScene s;
    SceneObject& target = s.Target("Bike", {0, 0, 0});
    SceneObject& o = s.scene.CreateObject("FreeLook");
    FreeLookCamera& cam = o.AddComponent<FreeLookCamera>();
    BoundAxisProvider& provider = o.AddComponent<BoundAxisProvider>();
    provider.SetAxisSource(AxisInputProvider::kAxisX, [] { return 0.5f; });
    provider.SetAxisSource(AxisInputProvider::kAxisY, [] { return -0.25f; });
    cam.SetFollow(&target.transform);
    EXPECT_EQ(cam.InputProvider(), &provider);
    cam.UpdateCameraState(0.1f, {});  // the first update places the camera; no frame time yet
    EXPECT_EQ(cam.XAxis().Value(), 0.0f);
    cam.UpdateCameraState(0.1f, {});
    EXPECT_FLOAT_EQ(cam.XAxis().Value(), 0.5f * 300.0f * 0.1f);
    EXPECT_FLOAT_EQ(cam.YAxis().Value(), 0.5f - 0.25f * 2.0f * 0.1f);
}

TEST(AxisInput, OverriddenProviderWinsAndDerivedQueriesAreSeen) {
    CameraScene s;
    SceneObject& target = s.Target("Bike", {0, 0, 0});
    SceneObject& o = s.scene.CreateObject("FreeLook");
    FreeLookCamera& cam = o.AddComponent<FreeLookCamera>();
    cam.XAxis().Settings().speedMode = AxisSpeedMode::InputValueGain;
    cam.XAxis().Settings().inputGain = 100.0f;
    cam.SetFollow(&target.transform);

    // The derived provider on the object: the rig gets the change of the drag, not the drag.
    DeltaProvider& delta = o.AddComponent<DeltaProvider>();
    float drag = 0.0f;
    delta.SetAxisSource(AxisInputProvider::kAxisX, [&] { return drag; });
    for (float d : {0.1f, 0.3f, 0.3f, 0.35f}) {
        drag = d;
        cam.UpdateCameraState(0.02f, {});
    }
    EXPECT_NEAR(cam.XAxis().Value(), 35.0f, 1e-3f);  // 100 x the total movement, 0.35

    FixedProvider fixed;
    fixed.values = {-0.1f, 0.0f, 0.0f};
    cam.SetInputProvider(&fixed);
    EXPECT_EQ(cam.InputProvider(), &fixed);
    cam.UpdateCameraState(0.02f, {});
    EXPECT_NEAR(cam.XAxis().Value(), 25.0f, 1e-3f);
    EXPECT_EQ(fixed.queries, 2);  // X and Y, once each per update
}

TEST(PovAim, InputTurnsTheViewAndItRecentersOnItsOwn) {
    CameraScene s;
    VirtualCamera& cam = s.StillCamera("Head", {0, 1.7f, 0});
    PovAim& pov = cam.AddStage<PovAim>();
    pov.Settings().horizontalRecentering = {true, 0.5f, 0.25f};
    FixedProvider input;
    cam.SetInputProvider(&input);
    cam.UpdateCameraState(0.1f, {});

    input.values = {1.0f, 1.0f, 0.0f};  // right and up
    cam.UpdateCameraState(0.1f, {});
    EXPECT_NEAR(HeadingOf(cam.State().rotation), 30.0f, 1e-3f);
    EXPECT_GT(Rotate(cam.State().rotation, kForward).y, 0.0f);  // pushing up looks up
    EXPECT_FLOAT_EQ(pov.Vertical().Value(), -30.0f);

    input.values = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 20; ++i) cam.UpdateCameraState(0.02f, {});  // 0.4 s: waiting
    EXPECT_NEAR(pov.Horizontal().Value(), 30.0f, 1e-4f);
    for (int i = 0; i < 50; ++i) cam.UpdateCameraState(0.02f, {});
    EXPECT_NEAR(pov.Horizontal().Value(), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(pov.Vertical().Value(), -30.0f);  // its recentering is off
}

}  // namespace
