#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/input/InputActionAsset.h"
#include "game/crash/CrashManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/respawn/Respawn.h"
#include "game/rider/Biker.h"
#include "tests/game/crash/CrashScenes.h"
#include "tests/game/vehicle/BikeRig.h"

namespace {

using bikerig::BikeRig;
using engine::Vec3;
using Scripts::Crash::CrashManager;

struct DropRide {
    float touchdownLoad = 0.0f;  // the highest wheel load of the landing (N)
    bool crashed = false;
};

// Pedals off the deck of "drop:H" at about 6 m/s (full pedal for 2.5 s, then rolling).
DropRide RideOff(BikeRig& rig) {
    DropRide ride;
    rig.Pedal(1.0f);
    rig.Run(2.5f);
    rig.Pedal(0.0f);
    CrashManager& crash = rig.session->Crash();
    const bool reached = rig.RunUntil([&] { return rig.root->transform.Position().z > 20.0f; }, 6.0f);
    EXPECT_TRUE(reached) << "rides off the edge";
    EXPECT_NEAR(rig.Speed(), 6.0f, 1.0f) << "at about 6 m/s";
    for (int i = 0; i < 150; ++i) {
        rig.Step();
        ride.touchdownLoad = std::max({ride.touchdownLoad, rig.bike->FrontWheel->Load(), rig.bike->RearWheel->Load()});
        if (crash.IsRagdoll()) ride.crashed = true;
    }
    return ride;
}

TEST(Crash, RidingOffAOneMetreDropLandsAndRidesOn) {
    BikeRig rig(Content::DropSceneName(1.0f));
    const DropRide ride = RideOff(rig);
    EXPECT_FALSE(ride.crashed);
    EXPECT_EQ(rig.Status() & 3, 3);
    EXPECT_GT(rig.Up().y, 0.95f);
    RecordProperty("touchdown_load_N", static_cast<int>(ride.touchdownLoad));
}

TEST(Crash, ASixMetreDropThrowsTheRiderOffAndTheBikeRespawnsUnderTheBodyAtRest) {
    BikeRig rig(Content::DropSceneName(6.0f));
    CrashManager& crash = rig.session->Crash();
    Scripts::Vehicle::Respawn::Respawn& respawn = rig.session->GetRespawn();
    int crashEvents = 0, recoveries = 0;
    crash.RegisterRagdoll([&] { ++crashEvents; });
    crash.RegisterDeRagdoll([&] { ++recoveries; });
    rig.Pedal(1.0f);
    rig.Run(2.5f);
    rig.Pedal(0.0f);
    int steps = 0;
    float touchdownLoad = 0.0f;
    while (!crash.IsRagdoll() && steps < 400) {
        rig.Step();
        ++steps;
        touchdownLoad = std::max({touchdownLoad, rig.bike->FrontWheel->Load(), rig.bike->RearWheel->Load()});
    }
    ASSERT_TRUE(crash.IsRagdoll()) << "the landing crashes";
    EXPECT_EQ(crash.LastCause(), CrashManager::Cause::WheelLoad);
    EXPECT_GT(touchdownLoad, crash.MaxWheelForce);
    EXPECT_EQ(crashEvents, 1);
    EXPECT_FALSE(crash.DetectionOn());
    EXPECT_EQ(rig.session->BikeObject().FindChild("Rider"), nullptr) << "the rider left the bike";

    // The body comes to rest and sleeps; 3 s later the bike respawns under it behind the fade.
    int toRiding = 0, asleep = 0;
    while (!(respawn.RespawnCount() == 1 && !respawn.Respawning()) && toRiding < 800) {
        rig.Step();
        ++toRiding;
        const auto& bodies = crash.LimbBodies();
        if (std::all_of(bodies.begin(), bodies.end(), [](const engine::RigidBody* b) { return !b || b->IsSleeping(); })) ++asleep;
    }
    EXPECT_GT(asleep, 50) << "the body at rest sleeps until the respawn";
    ASSERT_EQ(respawn.RespawnCount(), 1);
    const Vec3 pelvis = crash.RootLimb()->transform.Position();
    EXPECT_FALSE(crash.IsRagdoll());
    EXPECT_EQ(recoveries, 2) << "the start's placement and the respawn";
    EXPECT_TRUE(crash.DetectionOn());
    EXPECT_TRUE(rig.input->Actions()->Enabled()) << "input enabled again";
    rig.Run(1.0f);
    const Vec3 bike = rig.root->transform.Position();
    EXPECT_LT(std::hypot(bike.x - pelvis.x, bike.z - pelvis.z), 1.0f) << "under the body";
    EXPECT_GT(rig.Up().y, 0.99f) << "upright";
    EXPECT_LT(rig.Speed(), 0.1f) << "still";
    EXPECT_EQ(rig.Status() & 3, 3);
    const auto& limbs = crash.LimbBodies();
    EXPECT_TRUE(std::none_of(limbs.begin(), limbs.end(), [](const engine::RigidBody* b) { return b && b->IsSleeping(); }))
        << "back on the bike, the limbs follow the rider";
    RecordProperty("touchdown_load_N", static_cast<int>(touchdownLoad));
    RecordProperty("crash_to_riding_ms", toRiding * 20);
}

TEST(Crash, AManualHeldPastItsLimitCrashesOnTheFourthStep) {
    BikeRig rig("flat");
    rig.Run(1.0f);
    CrashManager& crash = rig.session->Crash();
    ASSERT_TRUE(crash.DetectionOn());
    // Nose up 70 degrees about the rear tyre's contact, only the rear wheel down.
    const Vec3 rearContact = rig.bike->RearWheel->WheelCenter() - Vec3(0.0f, rig.bike->RearWheel->Radius(), 0.0f);
    const engine::Quat up = engine::Euler(-70.0f, 0.0f, 0.0f);
    const Vec3 offset = rig.root->transform.Position() - rearContact;
    engine::RigidBody::State state = rig.body->GetState();
    state.position = rearContact + up * offset;
    state.rotation = up * rig.root->transform.Rotation();
    state.velocity = Vec3(0.0f);
    state.angularVelocity = Vec3(0.0f);
    rig.body->SetState(state);
    // Put there, not swung there: the rider's body spring starts from the new pose too.
    rig.session->BikeObject().FindChild("Rider")->GetComponent<Scripts::Rider::Biker>()->riderSpring.ResetJointsTransforms();
    int steps = 0;
    while (!crash.IsRagdoll() && steps < 10) {
        rig.Step();
        ++steps;
    }
    EXPECT_TRUE(crash.IsRagdoll());
    EXPECT_EQ(crash.LastCause(), CrashManager::Cause::Manual);
    EXPECT_GE(steps, 4);
}

TEST(Crash, ALimbHittingATreeAtSpeedThrowsTheRiderOffAtThatSpeed) {
    BikeRig rig("flat");
    engine::SceneObject& tree = crashscenes::TreeWithABranchAcross(rig, 45.0f);
    CrashManager& crash = rig.session->Crash();
    rig.Run(0.5f);
    ASSERT_TRUE(crash.DetectionOn());
    rig.Pedal(1.0f);
    float speed = 0.0f;
    ASSERT_TRUE(rig.RunUntil([&] {
        if (!crash.IsRagdoll()) speed = rig.Speed();
        return crash.IsRagdoll();
    }, 12.0f)) << "the branch stops the rider";
    EXPECT_EQ(crash.LastCause(), CrashManager::Cause::LimbContact);
    EXPECT_GT(speed, 4.0f) << "at speed";
    EXPECT_NEAR(rig.root->transform.Position().z, tree.transform.Position().z, 1.5f) << "at the branch";
    // The pelvis leaves with the speed the rider had; the body comes to rest behind the branch.
    EXPECT_NEAR(crash.RootLimbSpeed(), speed, 0.4f * speed);
    float fastest = 0.0f, widest = 0.0f;
    for (int i = 0; i < 150; ++i) {
        rig.Step();
        fastest = std::max(fastest, crash.FastestLimbSpeed());
        widest = std::max(widest, crash.LargestJointGap());
    }
    EXPECT_LT(fastest, 2.0f * speed) << "the legs swing over, nothing flies off";
    EXPECT_LT(widest, 0.03f) << "no joint pulled apart";
    EXPECT_LT(crash.RootLimbSpeed(), 1.0f) << "at rest";
    RecordProperty("crash_speed_cm_s", static_cast<int>(speed * 100.0f));
    RecordProperty("fastest_limb_cm_s", static_cast<int>(fastest * 100.0f));
    RecordProperty("widest_gap_mm", static_cast<int>(widest * 1000.0f));
}

}  // namespace

namespace {

// A short soak: five times off the six-metre deck, each crash ending in the respawn under the
// body, then the Respawn action back to the deck; the ragdoll holds together throughout. (The long
// soak of every kind of crash is loamline-crash-soak, run by `make soak`.)
TEST(Crash, EveryCrashOfASoakEndsInARespawnAndNothingGoesNonFinite) {
    BikeRig rig(Content::DropSceneName(6.0f));
    rig.input->AddDevice("Keyboard");
    CrashManager& crash = rig.session->Crash();
    Scripts::Vehicle::Respawn::Respawn& respawn = rig.session->GetRespawn();
    float fastest = 0.0f, widest = 0.0f;
    for (int cycle = 1; cycle <= 5; ++cycle) {
        rig.Pedal(1.0f);
        ASSERT_TRUE(rig.RunUntil([&] { return crash.IsRagdoll(); }, 10.0f)) << "cycle " << cycle;
        rig.Pedal(0.0f);
        const int before = respawn.RespawnCount();
        ASSERT_TRUE(rig.RunUntil([&] {
            if (crash.IsRagdoll()) {
                fastest = std::max(fastest, crash.FastestLimbSpeed());
                widest = std::max(widest, crash.LargestJointGap());
            }
            return respawn.RespawnCount() == before + 1 && !respawn.Respawning();
        }, 10.0f)) << "cycle " << cycle;
        EXPECT_FALSE(crash.IsRagdoll());
        const Vec3 p = rig.root->transform.Position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // Back up on the deck.
        rig.input->QueueValue("<Keyboard>/7", engine::InputValue::Float(1.0f), rig.input->ClockTime());
        rig.Step();
        rig.input->QueueValue("<Keyboard>/7", engine::InputValue::Float(0.0f), rig.input->ClockTime());
        ASSERT_TRUE(rig.RunUntil([&] { return respawn.RespawnCount() == before + 2 && !respawn.Respawning(); }, 3.0f));
        EXPECT_GT(rig.root->transform.Position().y, 5.9f) << "on the deck";
    }
    EXPECT_EQ(crash.CrashCount(), 5);
    EXPECT_LT(fastest, 60.0f) << "no limb flies off";
    EXPECT_LT(widest, 0.03f) << "no joint pulled apart";
}

}  // namespace

namespace {

// The scene torn down while the rider lies on the ground as a ragdoll (a root object of its own,
// which may go after the canvas): nothing is left pointing at what went first.
TEST(Crash, TheSceneGoesWhileTheRiderIsARagdoll) {
    auto rig = std::make_unique<BikeRig>(Content::DropSceneName(6.0f));
    rig->Pedal(1.0f);
    ASSERT_TRUE(rig->RunUntil([&] { return rig->session->Crash().IsRagdoll(); }, 10.0f));
    rig->Run(0.5f);
    rig.reset();
}

}  // namespace
