/*
 * Times the camera brain's manual update while its target moves along a curve, once with the
 * follow camera in front and once inside a blend. Rig builds the scene and both cameras; each
 * timed iteration moves the target and then updates the brain with the same 0.02 s step, so the
 * cameras have fresh motion to follow. The blending case depends on its set-up order: blend time,
 * one update, then the priority change.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/FollowBody.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/PerlinShake.h"
#include "engine/camera/ScreenComposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/Runtime.h"

namespace {

using namespace engine;

// A riding scene's camera set: a follow camera (body, composer, shake) and a free-look camera
// (composer and shake on each ring), with the brain blending between them back and forth.
struct Rig {
    // Stays first: members initialise in declaration order, and the references below are all
    // obtained through it.
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Bench");
    SceneObject& bike = scene.CreateObject("Bike");
    VirtualCamera& follow = scene.CreateObject("Follow").AddComponent<VirtualCamera>();
    FreeLookCamera& orbit = scene.CreateObject("FreeLook").AddComponent<FreeLookCamera>();
    CameraBrain& brain = scene.CreateObject("Main Camera").AddComponent<CameraBrain>();

    Rig() {
        follow.SetFollow(&bike.transform);
        follow.SetLookAt(&bike.transform);
        follow.AddStage<FollowBody>().Settings().pitchDamping = 0.3f;
        follow.AddStage<ScreenComposer>();
        follow.AddStage<PerlinShake>().Settings().profile = NoiseProfile::Handheld();
        orbit.SetFollow(&bike.transform);
        orbit.Settings().headingRecentering.enabled = true;
        for (int i = 0; i < 3; ++i) {
            orbit.GetRig(i).AddStage<ScreenComposer>();
            orbit.GetRig(i).AddStage<PerlinShake>().Settings().profile = NoiseProfile::Handheld();
        }
        follow.SetPriority(1);
    }
    // The bike carves an S-curve at 10 m/s.
    void MoveBike(int frame) {
        // Frame 50 gives t = 1, so x is about 1.9, z is 10 and the yaw about 26 degrees. The yaw
        // uses the cosine because that is the slope of the sine in x: it peaks as the bike crosses
        // x = 0 and is zero at the ends of the swing.
        float t = 0.02f * static_cast<float>(frame);
        bike.transform.SetPositionAndRotation({4.0f * std::sin(0.5f * t), 0.0f, 10.0f * t},
                                              AngleAxis(30.0f * std::cos(0.5f * t), kUp));
    }
};

void BM_CameraRigFollowOnly(benchmark::State& state) {
    Rig rig;
    int frame = 0;
    for (auto _ : state) {
        rig.MoveBike(++frame);
        rig.brain.ManualUpdate(0.02f, 0.02f);
        benchmark::DoNotOptimize(rig.brain.State());
    }
}
BENCHMARK(BM_CameraRigFollowOnly)->Unit(benchmark::kMicrosecond);

// Every frame inside a blend: both cameras are updated.
void BM_CameraRigBlending(benchmark::State& state) {
    Rig rig;
    // At 0.02 s an iteration, 1e9 s would take 5e10 iterations, so the blend cannot run out while
    // being timed.
    rig.brain.Settings().defaultBlendTime = 1e9f;
    // Lets the brain settle on the follow camera first, so that raising the other's priority to 2
    // gives it something to blend from.
    rig.brain.ManualUpdate(0.02f, 0.02f);
    rig.orbit.SetPriority(2);
    int frame = 0;
    for (auto _ : state) {
        rig.MoveBike(++frame);
        rig.brain.ManualUpdate(0.02f, 0.02f);
        benchmark::DoNotOptimize(rig.brain.State());
    }
    state.SetLabel(rig.brain.IsBlending() ? "blending" : "not blending");
}
BENCHMARK(BM_CameraRigBlending)->Unit(benchmark::kMicrosecond);

}  // namespace
