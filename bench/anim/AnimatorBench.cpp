/*
 * Benchmarks the rider's animator in two parts: loading its controller, and one frame of parameter
 * writes, update and IK callback. Both use the same controller file, and the frame benchmark loads
 * it once, outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace {

using namespace engine;

std::string RiderPath() { return std::string(LOAMLINE_ANIMATORS_DIR) + "/Rider.json"; }

// The path is built and the file loaded anew in each iteration, so file access is part of the
// figure.
void BM_LoadRiderController(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(AnimatorControllerLoader::LoadFile(RiderPath()));
}
BENCHMARK(BM_LoadRiderController);

// The rider's frame as the game drives it: every parameter written by name, then one animator update
// over the three layers with the IK pass. Pedalling keeps one looping state and a speed parameter busy.
void BM_RiderAnimatorFrame(benchmark::State& state) {
    Log::Instance().SetEcho(false);
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("Bench");
    Animator& a = scene.CreateObject("Rider").AddComponent<Animator>(AnimatorControllerLoader::LoadFile(RiderPath()));
    a.BindStateBehaviour("StateMachineIKManager", [](Animator&) { return std::make_shared<StateBehaviour>(); });
    int passes = 0;
    // Captures the animator and the counter by reference; both outlive the loop that triggers the
    // callback.
    a.AddIKPassCallback([&](int) {
        a.SetIKPosition(IKGoal::RightHand, Vec3(0.2f, 1.0f, 0.5f));
        a.SetIKPositionWeight(IKGoal::RightHand, 1.0f);
        ++passes;
    });
    const char* floats[] = {"FrontBrake", "RearBrake", "Horizontal", "Longitudinal", "NoFlipPitch", "WhipPerc",
                            "Speed", "HPedalling", "PedallingMult"};
    const char* bools[] = {"TrickPreloaded", "Backflip", "Frontflip", "LeftSpin", "RightSpin",
                           "Manual", "Stoppie", "Whip", "BothWheelsAir"};
    float t = 0.0f;
    for (auto _ : state) {
        // Time moves on by a 60 Hz frame each iteration, so the floats keep changing: after 60
        // iterations t is about 1 and they are written as 1.1.
        t += 1.0f / 60.0f;
        for (const char* f : floats) a.SetFloat(f, 1.0f + 0.1f * t);
        for (const char* b : bools) a.SetBool(b, false);
        a.SetBool("Pedalling", true);
        a.Advance(1.0f / 60.0f);
    }
    // Keeps the counter in use, so its increments cannot be optimised away.
    benchmark::DoNotOptimize(passes);
}
BENCHMARK(BM_RiderAnimatorFrame);

}  // namespace
