// The rider's ragdoll: a whole step while the body is a ragdoll (its eleven bodies dynamic, the
// world in quarter, half or whole steps as the body's motion needs), from 0.3 s after the crash off
// the six-metre deck through the tumble, the slide and the rest (asleep once it lies still) to the
// step the rest wait's respawn puts the rider back on the bike; and the grounded riding step with
// the limbs' kinematic bodies against the same ride without them.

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
    rig.input->AddDevice("Keyboard");
    Crash(rig);
    Scripts::Crash::CrashManager& crash = rig.session->Crash();
    for (auto _ : state) {
        if (!crash.IsRagdoll()) {
            // Respawned under the body: back to the deck and off it again, untimed.
            state.PauseTiming();
            rig.input->QueueValue("<Keyboard>/7", engine::InputValue::Float(1.0f), rig.input->ClockTime());
            rig.Step();
            rig.input->QueueValue("<Keyboard>/7", engine::InputValue::Float(0.0f), rig.input->ClockTime());
            rig.Run(1.0f);
            Crash(rig);
            state.ResumeTiming();
        }
        rig.Step();
    }
    state.SetLabel("one frame of one physics step while the rider is a ragdoll");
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
