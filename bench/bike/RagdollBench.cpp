// The rider's ragdoll: a whole step while the body tumbles (its eleven bodies dynamic, the world in
// quarter steps; the rest wait respawns the bike after 3 s at rest, so the timed steps are a mix of
// tumbling, lying and riding again), and the grounded riding step with the limbs' kinematic bodies against the same
// ride without them.

#include <benchmark/benchmark.h>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/crash/CrashManager.h"
#include "tests/game/vehicle/BikeRig.h"

namespace {

using bikerig::BikeRig;

// Off the six-metre deck; the crash, then 0.3 s into the tumble.
void Crash(BikeRig& rig) {
    rig.Pedal(1.0f);
    rig.RunUntil([&] { return rig.session->Crash().IsRagdoll(); }, 10.0f);
    rig.Pedal(0.0f);
    rig.Run(0.3f);
}

void BM_RagdollFrame(benchmark::State& state) {
    BikeRig rig(Content::DropSceneName(6.0f));
    Crash(rig);
    for (auto _ : state) {
        rig.Step();
    }
    state.SetLabel("one frame of one physics step while a ragdoll");
}
BENCHMARK(BM_RagdollFrame);

// Riding on the flat at about 6 m/s: the step with the limbs' kinematic bodies, and with them
// switched off (the rider as before the ragdoll).
void RideGrounded(benchmark::State& state, bool limbs) {
    BikeRig rig;
    if (!limbs) {
        for (engine::RigidBody* body : rig.session->Crash().LimbBodies()) {
            if (!body) continue;
            for (engine::Collider* c : std::vector<engine::Collider*>(body->Colliders())) c->SetEnabled(false);
            body->SetEnabled(false);
        }
    }
    rig.Run(0.5f);
    rig.Pedal(1.0f);
    rig.RunUntil([&] { return rig.ForwardSpeed() >= 6.0f; }, 30.0f);
    rig.Pedal(0.3f);
    rig.Steer(0.3f);
    rig.Run(0.5f);
    for (auto _ : state) rig.Step();
    state.SetLabel(limbs ? "grounded frame, limbs kinematic" : "grounded frame, no limb bodies");
}
void BM_GroundedWithLimbs(benchmark::State& state) { RideGrounded(state, true); }
void BM_GroundedWithoutLimbs(benchmark::State& state) { RideGrounded(state, false); }
BENCHMARK(BM_GroundedWithLimbs);
BENCHMARK(BM_GroundedWithoutLimbs);

}  // namespace
