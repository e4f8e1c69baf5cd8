// The bike's physics-step work on flat ground: grounded at riding speed, and airborne with the
// landing prediction walking a one-second flight. The "Frame" variants add everything else a
// step costs (wheels, world, animators, input).

#include <benchmark/benchmark.h>

#include "tests/game/vehicle/BikeRig.h"

namespace {

using bikerig::BikeRig;
using engine::Vec3;

void RideAt(BikeRig& rig, float speed) {
    rig.Run(0.5f);
    rig.Pedal(1.0f);
    rig.RunUntil([&] { return rig.ForwardSpeed() >= speed; }, 30.0f);
    rig.Pedal(0.3f);
    rig.Steer(0.3f);
    rig.Run(0.5f);
}

void BM_BikeStepGrounded(benchmark::State& state) {
    BikeRig rig;
    RideAt(rig, 6.0f);
    for (auto _ : state) rig.bike->FixedStep();
    state.SetLabel("Bike::FixedStep, both wheels down at 6 m/s");
}
BENCHMARK(BM_BikeStepGrounded);

// 4.9 m above the ground, rising at 2 m/s: about 1.2 s of flight, 15 prediction segments.
void Launch(BikeRig& rig) {
    rig.root->transform.SetPosition(Vec3(0.0f, 4.9f, rig.body->Position().z));
    rig.body->SetVelocity(Vec3(0.0f, 2.0f, 8.0f));
}

void BM_BikeStepAirborne(benchmark::State& state) {
    BikeRig rig;
    RideAt(rig, 6.0f);
    Launch(rig);
    rig.Step(2);  // the wheels see the air
    Launch(rig);
    rig.Step();
    for (auto _ : state) rig.bike->FixedStep();
    state.counters["segments"] = static_cast<double>(rig.bike->landing->stepsTaken());
    state.SetLabel("Bike::FixedStep in the air, landing predicted every step");
}
BENCHMARK(BM_BikeStepAirborne);

// The worst case: nothing below within reach, so the walk runs all 1000 segments (80 s of fall).
void BM_BikeStepAirborneNoGround(benchmark::State& state) {
    BikeRig rig;
    RideAt(rig, 6.0f);
    rig.root->transform.SetPosition(Vec3(0.0f, 5.0f, 5000.0f));
    rig.body->SetVelocity(Vec3(0.0f, 0.0f, 8.0f));
    rig.Step(2);
    for (auto _ : state) rig.bike->FixedStep();
    state.counters["segments"] = static_cast<double>(rig.bike->landing->stepsTaken());
    state.SetLabel("Bike::FixedStep in the air with no ground under the path");
}
BENCHMARK(BM_BikeStepAirborneNoGround);

void BM_BikeFrameGrounded(benchmark::State& state) {
    BikeRig rig;
    RideAt(rig, 6.0f);
    for (auto _ : state) rig.Step();
    state.SetLabel("one frame of one physics step: bike, wheels, world, animators");
}
BENCHMARK(BM_BikeFrameGrounded);

}  // namespace
