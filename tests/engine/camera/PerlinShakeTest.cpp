#include "engine/camera/PerlinShake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/GradientNoise.h"
#include "tests/engine/camera/CameraTestScene.h"

using namespace engine;
using namespace camtest;

namespace {

struct ShakeRig {
    CameraScene s;
    VirtualCamera& cam = s.StillCamera("Follow", {0, 1, 0});
    PerlinShake& shake = cam.AddStage<PerlinShake>();

    explicit ShakeRig(uint32_t seed = 7) {
        shake.Settings().profile = NoiseProfile::Handheld();
        shake.Settings().seed = seed;
    }
    std::vector<CameraState> Run(int frames, float dt = 0.02f) {
        std::vector<CameraState> out;
        for (int i = 0; i < frames; ++i) {
            cam.UpdateCameraState(dt, {});
            out.push_back(cam.State());
        }
        return out;
    }
};

TEST(GradientNoise, ZeroOnTheLatticeBoundedAndSmooth) {
    for (int i = -3; i <= 3; ++i) EXPECT_EQ(GradientNoise::Sample(i, 11), 0.0f);
    float maxAbs = 0.0f, maxStep = 0.0f, prev = GradientNoise::Sample(0.0, 11);
    for (int i = 1; i <= 20000; ++i) {
        float v = GradientNoise::Sample(i * 0.001, 11);
        maxAbs = std::fmax(maxAbs, std::fabs(v));
        maxStep = std::fmax(maxStep, std::fabs(v - prev));
        prev = v;
    }
    EXPECT_LE(maxAbs, 1.0f);
    EXPECT_GT(maxAbs, 0.3f);       // it does swing
    EXPECT_LT(maxStep, 0.01f);     // continuous: the slope stays within a few units per unit of x
    EXPECT_NE(GradientNoise::Sample(0.5, 11), GradientNoise::Sample(0.5, 12));
}

TEST(PerlinShake, SameSeedAndFramesShakeIdentically) {
    ShakeRig a(7), b(7), c(8);
    std::vector<CameraState> ra = a.Run(200), rb = b.Run(200), rc = c.Run(200);
    EXPECT_EQ(ra, rb);
    EXPECT_NE(ra, rc);
    // It does move the camera, and only by about the authored amplitudes.
    float maxMove = 0.0f, maxTurn = 0.0f;
    for (const CameraState& st : ra) {
        maxMove = std::fmax(maxMove, Distance(st.position, Vec3(0, 1, 0)));
        maxTurn = std::fmax(maxTurn, Angle(st.rotation, Identity()));
    }
    // Each axis swings at most by the sum of its layers' amplitudes.
    NoiseProfile profile = NoiseProfile::Handheld();
    Vec3 moveBound{0.0f}, turnBound{0.0f};
    for (const NoiseLayer& l : profile.position) moveBound += l.amplitude;
    for (const NoiseLayer& l : profile.rotation) turnBound += l.amplitude;
    EXPECT_GT(maxMove, 0.1f * Magnitude(moveBound));
    EXPECT_LE(maxMove, Magnitude(moveBound) + 1e-6f);
    EXPECT_GT(maxTurn, 0.1f * turnBound.x);
    EXPECT_LE(maxTurn, turnBound.x + turnBound.y + turnBound.z);
}

TEST(PerlinShake, AmplitudeGainScalesTheShake) {
    struct Case {
        float gain;
    };
    ShakeRig unit;
    unit.Run(37);
    Vec3 p1, r1;
    unit.shake.Sample(p1, r1);
    ASSERT_GT(std::fabs(p1.y), 1e-4f);
    for (Case c : std::vector<Case>{{0.0f}, {0.5f}, {2.0f}, {-1.0f}}) {
        ShakeRig rig;
        rig.shake.SetAmplitudeGain(c.gain);
        rig.Run(37);
        Vec3 p, r;
        rig.shake.Sample(p, r);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], c.gain * p1[k], 1e-6f) << "gain " << c.gain;
            EXPECT_NEAR(r[k], c.gain * r1[k], 1e-5f) << "gain " << c.gain;
        }
    }
    ShakeRig silent;
    silent.shake.SetAmplitudeGain(0.0f);
    for (const CameraState& st : silent.Run(20)) {
        EXPECT_EQ(st.position, Vec3(0, 1, 0));
        EXPECT_EQ(st.rotation, Identity());
    }
}

TEST(PerlinShake, FrequencyGainSpeedsTheNoiseUp) {
    ShakeRig fast, slow;
    fast.shake.SetFrequencyGain(2.0f);
    // The first update places the camera and starts the noise clock; after it, 50 frames at
    // double frequency read the noise as far as 100 frames at the authored one.
    fast.Run(51);
    slow.Run(101);
    EXPECT_NEAR(fast.shake.NoiseTime(), slow.shake.NoiseTime(), 1e-9);
    EXPECT_LT(Distance(fast.cam.State().position, slow.cam.State().position), 1e-6f);
    EXPECT_LT(Angle(fast.cam.State().rotation, slow.cam.State().rotation), 1e-3f);
}

TEST(PerlinShake, GainsOfEachOrbitRigAreTheirOwn) {
    // A speed-driven shake sets the gains of every rig's noise of a free-look camera.
    CameraScene s;
    SceneObject& target = s.Target("Bike", {0, 0, 0});
    FreeLookCamera& cam = s.scene.CreateObject("FreeLook").AddComponent<FreeLookCamera>();
    cam.SetFollow(&target.transform);
    for (int i = 0; i < 3; ++i) cam.GetRig(i).AddStage<PerlinShake>().Settings().profile = NoiseProfile::Handheld();
    for (int i = 0; i < 3; ++i) cam.GetRig(i).Noise<PerlinShake>()->SetAmplitudeGain(0.0f);
    for (int i = 0; i < 20; ++i) cam.UpdateCameraState(0.02f, {});
    Vec3 still = cam.State().position;
    EXPECT_EQ(still, cam.RawPosition());
    cam.GetRig(FreeLookCamera::kMiddleRig).Noise<PerlinShake>()->SetAmplitudeGain(1.0f);
    cam.UpdateCameraState(0.02f, {});
    EXPECT_NE(cam.State().position, cam.RawPosition());  // Y = 0.5 shows the middle rig alone
}

}  // namespace
