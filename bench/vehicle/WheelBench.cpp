#include <benchmark/benchmark.h>

#include "engine/vehicle/SimWheel.h"
#include "tests/engine/vehicle/WheelRig.h"

using wheelrig::WheelRig;

namespace {

// One wheel's step on its own: cast, suspension, tyre solve, velocities written back. The body's
// velocities are put back after each step so that the repeated steps stay the step of a body at rest.
void BM_SimWheelStep(benchmark::State& state) {
    WheelRig rig;
    rig.Run(2.0f);
    const engine::Vec3 velocity = rig.body->Velocity();
    const engine::Vec3 spin = rig.body->AngularVelocity();
    for (auto _ : state) {
        rig.front->Step(WheelRig::kStep);
        rig.body->SetVelocity(velocity);
        rig.body->SetAngularVelocity(spin);
    }
    benchmark::DoNotOptimize(rig.front->Load());
}
BENCHMARK(BM_SimWheelStep);

// A whole fixed step of a world holding one body standing on two wheels: both wheels (grounded,
// anchored), the Bullet step and the loop around them. The argument 0 switches the wheels off and
// the body's gravity with them, for the share that is not the wheels'. (A rolling body would leave
// the ground's end within the benchmark's many steps.)
void BM_PhysicsStepWheeledBody(benchmark::State& state) {
    WheelRig rig;
    const bool wheels = state.range(0) != 0;
    rig.front->SetSelfSimulation(wheels);
    rig.rear->SetSelfSimulation(wheels);
    rig.body->SetUseGravity(wheels);
    rig.Run(1.0f);
    for (auto _ : state) rig.runtime.Frame(WheelRig::kStep);
    benchmark::DoNotOptimize(rig.body->Position());
    if (wheels && !rig.front->IsGrounded()) state.SkipWithError("the body left the ground");
}
BENCHMARK(BM_PhysicsStepWheeledBody)->Arg(1)->Arg(0);

}  // namespace
