// The rider's cost: its frame work (the controller's parameters, feet and head look, then the
// animator's pose, blends, IK and skinning matrices), its physics-step work, and the whole riding
// frame on the Park with and without the rider.

#include <benchmark/benchmark.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/physics/RigidBody.h"
#include "game/crash/CrashManager.h"
#include "game/rider/Biker.h"
#include "tests/game/vehicle/BikeRig.h"

namespace {

using bikerig::BikeRig;

struct Rider {
    explicit Rider(BikeRig& rig) {
        engine::SceneObject* o = rig.root->FindChild("Rider");
        biker = o->GetComponent<Scripts::Rider::Biker>();
        animator = o->GetComponent<engine::Animator>();
        humanoid = o->GetComponent<engine::Humanoid>();
    }
    Scripts::Rider::Biker* biker;
    engine::Animator* animator;
    engine::Humanoid* humanoid;
};

void Ride(BikeRig& rig) {
    rig.Run(1.0f);
    rig.Pedal(0.7f);
    rig.Steer(0.3f);
    rig.Run(3.0f);
}

// Pedalling with steering on the Park trail: the blend trees of the pedalling and riding states,
// both hands and feet solved, the look-at on.
void BM_RiderFrame(benchmark::State& state) {
    BikeRig rig("Park");
    Ride(rig);
    Rider r(rig);
    for (auto _ : state) {
        r.biker->FrameUpdate();
        r.animator->Evaluate();
    }
    state.SetLabel("Biker frame work + animator pose, blends, IK and skinning matrices");
}
BENCHMARK(BM_RiderFrame);

void BM_RiderPoseAndIK(benchmark::State& state) {
    BikeRig rig("Park");
    Ride(rig);
    Rider r(rig);
    for (auto _ : state) r.animator->Evaluate();
    state.SetLabel("animator pose, blends, IK and skinning matrices only");
}
BENCHMARK(BM_RiderPoseAndIK);

void BM_RiderStateMachines(benchmark::State& state) {
    BikeRig rig("Park");
    Ride(rig);
    Rider r(rig);
    r.humanoid->SetEvaluating(false);
    for (auto _ : state) r.animator->Advance(BikeRig::kStep);
    r.humanoid->SetEvaluating(true);
    state.SetLabel("the state machines' physics-step advance");
}
BENCHMARK(BM_RiderStateMachines);

// The whole riding frame (one physics step) on the Park: with the rider, and without it.
void ParkFrame(benchmark::State& state, bool withRider) {
    BikeRig rig("Park");
    // The rider's own cost, not the crash manager's: with detection on, this ride ends against the
    // trees as a ragdoll, and a ragdoll frame costs several riding frames (bench/bike times those).
    rig.session->Crash().SetEnabled(false);
    Ride(rig);
    rig.Steer(0.0f);
    rig.Pedal(0.5f);
    if (!withRider) {
        // As the bike rode before the rider: its animator playing the state machines each frame
        // (the bike's shifting waits on them), with no controller, body, pose or body spring.
        Rider r(rig);
        r.biker->SetEnabled(false);
        r.humanoid->SetEnabled(false);
        r.animator->SetUpdateMode(engine::AnimatorUpdateMode::Normal);
        r.animator->SetPoseStage(nullptr);
        r.animator->SetIKStage(nullptr);
    }
    for (auto _ : state) rig.Step();
    state.SetLabel(withRider ? "Park frame with the rider" : "Park frame without the rider");
}
void BM_ParkFrameWithRider(benchmark::State& state) { ParkFrame(state, true); }
void BM_ParkFrameWithoutRider(benchmark::State& state) { ParkFrame(state, false); }
// The same 30 s of riding for both (the bike's path through the park decides what the wheels and the
// landing prediction cost).
BENCHMARK(BM_ParkFrameWithRider)->Iterations(1500)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParkFrameWithoutRider)->Iterations(1500)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
