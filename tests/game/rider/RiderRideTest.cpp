// The rider on the bike through whole rides: the hop it gives the bike, hands and feet held by the
// IK, the foot put down at a standstill, the head's look in the air, the pedalling cycle locked to
// the crank, and the body spring's sway and settling.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/anim/AnimatorStateInfo.h"
#include "game/vehicle/TrajectoryPredictor.h"
#include "content/bike/RiderPrefab.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/game/rider/RiderRig.h"

namespace {

using engine::HumanBone;
using engine::Vec3;
using riderrig::RiderRig;

struct HopResult {
    float airtime = 0.0f;
    float clearance = 0.0f;
    int hopStep = -1;   // the step of the hop's down push
    int liftStep = -1;  // the step of its lift
    bool upright = false;
    float speedAfter = 0.0f;
};

// Pedals up to `speed` (none: stays still), hops, and measures the flight.
HopResult RideAndHop(float speed, double frame = bikerig::BikeRig::kStep) {
    RiderRig rig("flat");
    rig.Run(0.5f);
    if (speed > 0.0f) {
        rig.Pedal(0.6f);
        EXPECT_TRUE(rig.RunUntil([&] { return rig.ForwardSpeed() >= speed; }, 10.0f));
        rig.Pedal(0.0f);
    }
    HopResult r;
    int step = 0, airSteps = 0, longest = 0;
    // The hop animation's two events, by the physics step they fire in.
    const auto& time = rig.runtime.GetTime();
    rig.animator->AddEventReceiver("HopDownForce", [&] {
        if (r.hopStep < 0) r.hopStep = static_cast<int>(time.StepCount());
    });
    rig.animator->AddEventReceiver("HopUpForce", [&] {
        if (r.liftStep < 0) r.liftStep = static_cast<int>(time.StepCount());
    });
    // The input and the frames at `frame` seconds each; the simulation on its fixed steps.
    auto frames = [&](float seconds) {
        const int n = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < n; ++i) {
            const long before = rig.runtime.GetTime().StepCount();
            rig.runtime.Frame(frame);
            const long stepped = rig.runtime.GetTime().StepCount() - before;
            if (stepped == 0) continue;
            // Readings once per frame; a frame of several steps counts them all (the air time too).
            step += static_cast<int>(stepped);


            if (rig.Status() == 0) {
                airSteps += static_cast<int>(stepped);
                longest = std::max(longest, airSteps);
                r.clearance = std::max(r.clearance, rig.Clearance());
            } else {
                airSteps = 0;
            }
        }
    };
    // Whole frames at 25, 50 and 100 frames a second.
    rig.JumpButton(true);
    frames(0.08f);
    rig.JumpButton(false);
    frames(0.08f);
    rig.JumpButton(true);
    frames(0.96f);
    rig.JumpButton(false);
    frames(3.0f);

    r.airtime = static_cast<float>(longest) * bikerig::BikeRig::kStep;
    r.upright = rig.Up().y > 0.95f && (rig.Status() & 3) == 3;
    r.speedAfter = rig.ForwardSpeed();
    return r;
}

TEST(RiderRide, HopAtFiveMetresASecondClearsTheGroundAndRidesOn) {
    const HopResult r = RideAndHop(5.0f);
    std::printf("hop at 5 m/s: airtime %.2f s, highest wheel clearance %.3f m\n", r.airtime, r.clearance);
    EXPECT_GE(r.airtime, 0.3f);
    EXPECT_GT(r.clearance, 0.05f);
    EXPECT_TRUE(r.upright);
    EXPECT_GT(r.speedAfter, 3.0f) << "rides on";
}

TEST(RiderRide, HopFromAStandstillLeavesTheGround) {
    const HopResult r = RideAndHop(0.0f);
    std::printf("hop from a standstill: airtime %.2f s, highest wheel clearance %.3f m\n", r.airtime, r.clearance);
    EXPECT_GT(r.airtime, 0.0f);
    EXPECT_GT(r.clearance, 0.0f);
    EXPECT_TRUE(r.upright);
}

// The hop animation runs on the physics step: its lift comes the same number of steps into it, and
// the flight is as long, whatever the frame rate.
TEST(RiderRide, TheHopsEventsFireOnThePhysicsClockAtAnyFrameRate) {
    const HopResult at50 = RideAndHop(5.0f, 1.0 / 50.0);
    ASSERT_GT(at50.hopStep, 0);
    ASSERT_GT(at50.liftStep, at50.hopStep);
    for (double frame : {1.0 / 100.0, 1.0 / 25.0}) {
        const HopResult r = RideAndHop(5.0f, frame);
        EXPECT_EQ(r.liftStep - r.hopStep, at50.liftStep - at50.hopStep) << 1.0 / frame << " frames a second";
        EXPECT_NEAR(r.airtime, at50.airtime, 0.021f) << 1.0 / frame << " frames a second";
    }
}

// A 30 s ride through the park: pedalling and steering, a hop, a manual, a stoppie, then a stop.
TEST(RiderRide, ThroughTheParkTheLimbsHoldTheBikeAndTheHeadWatchesTheLanding) {
    RiderRig rig("Park");
    rig.Run(1.0f);
    float worstHand = 0.0f, worstFoot = 0.0f, headLook = 0.0f, bikeLook = 0.0f;
    int inverted = 0, airLooks = 0, tricksSeen = 0;
    auto check = [&] {
        const Scripts::Rider::Biker& b = *rig.biker;
        worstHand = std::max({worstHand, b.HandError(false), b.HandError(true)});
        // The feet's goals are the pedals (or the ground), with weight 1 always.
        worstFoot = std::max(worstFoot, b.FootError());
        if (rig.AnyJointInverted()) ++inverted;

        tricksSeen |= static_cast<int>(rig.bike->tricksManager->Type);
        if (rig.Status() == 0 && rig.bike->tricksManager->IsNone() && rig.bike->airProgress() > 0.3f) {
            // In the air the head turns to where the bike will land.
            const Vec3 head = rig.humanoid->BonePosition(HumanBone::Head);
            const Vec3 landing = rig.bike->landing->point() - head;
            const Vec3 look = rig.humanoid->BoneRotation(HumanBone::Head) * engine::kForward;
            const float headAngle = engine::Angle(look, landing);
            const float bikeAngle = engine::Angle(rig.Forward(), landing);
            headLook += headAngle;
            bikeLook += bikeAngle;
            ++airLooks;
        }
    };
    rig.onStep = check;
    rig.Pedal(0.7f);
    for (int i = 0; i < 40; ++i) {  // 8 s of riding with weaving steering
        rig.Steer(0.4f * std::sin(static_cast<float>(i) * 0.7f));
        rig.Run(0.2f);
    }
    rig.Steer(0.0f);
    rig.Hop();
    rig.Run(2.0f);
    rig.Pedal(0.5f);
    rig.Run(1.0f);
    rig.GroundTrickButton(true);  // a manual while rolling
    rig.Run(1.5f);
    rig.GroundTrickButton(false);
    rig.Run(2.0f);
    rig.Pedal(-0.6f);  // a stoppie while braking
    rig.Step(2);
    rig.GroundTrickButton(true);
    rig.Run(1.0f);
    rig.GroundTrickButton(false);
    rig.Pedal(-1.0f);  // brakes on to a standstill
    rig.Run(4.0f);
    rig.onStep = nullptr;

    headLook /= static_cast<float>(std::max(airLooks, 1));
    bikeLook /= static_cast<float>(std::max(airLooks, 1));
    std::printf("park ride: worst hand error %.4f m, worst foot error %.4f m; in the air the head looks %.1f deg "
                "from the landing, the bike points %.1f deg from it\n",
                worstHand, worstFoot, headLook, bikeLook);
    EXPECT_LE(worstHand, 0.01f);
    EXPECT_LE(worstFoot, 0.01f);
    EXPECT_EQ(inverted, 0) << "steps with a knee or elbow bent backwards";
    EXPECT_NE(tricksSeen & static_cast<int>(Scripts::Vehicle::TrickType::MANUAL), 0);
    EXPECT_NE(tricksSeen & static_cast<int>(Scripts::Vehicle::TrickType::STOPPIE), 0);
    ASSERT_GT(airLooks, 0) << "the hop left the ground";
    EXPECT_LT(headLook, bikeLook - 5.0f) << "the head turns towards the landing";

}

// Standing still on level ground: one foot goes down onto the ground (the left, as both rays are
// equally long), the other stays on its pedal, and the planted foot's sole is on the ground.
TEST(RiderRide, StandingStillTheRiderPutsOneFootOnTheGround) {
    for (const char* ground : {"flat"}) {
        SCOPED_TRACE(ground);
        RiderRig rig(ground);
        rig.Run(1.5f);
        ASSERT_TRUE(rig.bike->IsStill());
        // Stopped: one foot on the ground, the other on its pedal.
        const bool leftDown = rig.biker->leftFoot->IsFootOnGround();
        EXPECT_TRUE(leftDown) << "the left foot, on even ground";
        const Scripts::Rider::Foot& down = leftDown ? *rig.biker->leftFoot : *rig.biker->rightFoot;
        const Scripts::Rider::Foot& up = leftDown ? *rig.biker->rightFoot : *rig.biker->leftFoot;
        ASSERT_TRUE(down.IsFootOnGround()) << "feet " << static_cast<int>(rig.biker->leftFoot->Status()) << " "
                                           << static_cast<int>(rig.biker->rightFoot->Status()) << " tricks "
                                           << static_cast<int>(rig.bike->tricksManager->Type) << " status " << rig.Status()
                                           << " speed " << rig.ForwardSpeed();
        EXPECT_TRUE(up.IsOnPedal());
        engine::RaycastHit hit;
        const Vec3 ankle = rig.humanoid->BonePosition(leftDown ? HumanBone::LeftFoot : HumanBone::RightFoot);
        ASSERT_TRUE(engine::PhysicsWorld::Of(rig.runtime).Raycast(ankle, -engine::kUp, hit, 2.0f,
                                                                  engine::LayerMask::GetMask({"Ground"})));
        // The ankle sits its planted height above the ground: the sole on it.
        EXPECT_NEAR(hit.distance, rig.biker->feetTargetdOffset, 0.02f);
        EXPECT_LE(rig.biker->FootError(), 0.02f);
    }
}

// A crash lets go of the rider where it is; the restore puts it back on the bike, feet on the
// pedals.
TEST(RiderRide, CrashLeavesTheRiderBehindAndRestorePutsItBack) {
    RiderRig rig("flat");
    rig.Run(0.5f);
    rig.Pedal(0.6f);
    rig.Run(2.0f);
    const Vec3 where = rig.rider->transform.Position();
    rig.biker->Crash();
    EXPECT_FALSE(rig.biker->Enabled());
    EXPECT_FALSE(rig.animator->Enabled());
    EXPECT_EQ(rig.rider->Parent(), nullptr);
    rig.Run(1.0f);
    EXPECT_LT(engine::Distance(rig.rider->transform.Position(), where), 1e-4f) << "stays in the world";
    EXPECT_GT(engine::Distance(rig.body->Position(), where), 1.0f) << "while the bike rolls on";

    rig.biker->Restore();
    EXPECT_EQ(rig.rider->Parent(), rig.root);
    EXPECT_EQ(rig.rider->transform.LocalPosition(), Vec3(0.0f));
    EXPECT_TRUE(rig.biker->leftFoot->IsOnPedal());
    EXPECT_TRUE(rig.biker->rightFoot->IsOnPedal());
    rig.Run(0.5f);
    EXPECT_LE(rig.biker->FootError(), 0.01f);
    EXPECT_LE(std::max(rig.biker->HandError(false), rig.biker->HandError(true)), 0.01f);
}

TEST(RiderRide, ThePedallingCyclesPhaseFollowsTheCrankAtEveryCadence) {
    RiderRig rig("flat");
    rig.Run(2.0f);  // settled, the crank parked by the foot that went down
    rig.Pedal(1.0f);
    const int layer = 0;
    float lowRpm = 1e9f, highRpm = 0.0f, worst = 0.0f, allowed = 0.0f;
    for (int i = 0; i < 300; ++i) {
        rig.Step();
        const engine::AnimatorStateInfo state = rig.animator->GetCurrentStateInfo(layer);
        if (!state.IsName("Pedalling") || rig.animator->IsInTransition(layer) || i < 25) continue;
        const float rpm = rig.bike->GetCrank()->Rpm();
        if (rpm < 20.0f) continue;
        lowRpm = std::min(lowRpm, rpm);
        highRpm = std::max(highRpm, rpm);
        // Phase of the cycle against the crank's turn, both as fractions of a revolution.
        const float crank = rig.bike->GetCrank()->Angle() / 360.0f;
        float d = static_cast<float>(state.posePhase) - crank;
        d -= std::round(d);
        worst = std::max(worst, std::fabs(d));
        // The cycle's speed is the crank's as measured after the previous frame, and the state
        // machine runs on the physics step: two steps of crank travel behind at most.
        allowed = std::max(allowed, 2.0f * rpm / 60.0f * bikerig::BikeRig::kStep + 0.01f);
    }
    std::printf("pedalling: cadence %.0f..%.0f rpm, worst phase error %.3f of a turn\n", lowRpm, highRpm, worst);
    EXPECT_GT(highRpm, lowRpm * 1.5f) << "several cadences";
    EXPECT_LT(worst, allowed);
}

TEST(RiderRide, TheBodySpringSwaysAfterADropAndSettlesWithoutDrift) {
    RiderRig rig("flat");
    rig.Run(0.5f);
    // Lift the bike half a metre and let it fall; the rig starts at rest on it.
    rig.body->GetTransform().SetPosition(rig.body->Position() + Vec3(0.0f, 0.5f, 0.0f));
    rig.biker->riderSpring.ResetJointsTransforms();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Status() != 0; }, 2.0f)) << "lands";
    float peak = 0.0f, widest = 0.0f;
    int peakStep = 0, lastLarge = 0;
    std::vector<float> offsets;
    for (int i = 0; i < 200; ++i) {
        rig.Step();
        const Vec3 offset = rig.biker->riderSpring.getLocalTransform().Position;
        offsets.push_back(engine::Magnitude(offset));
        // The sway's own offset (the body's origin also swings with its tilt).
        const Vec3 sway = rig.biker->riderSpring.SwayOffset();
        widest = std::max({widest, std::fabs(sway.x), std::fabs(sway.y), std::fabs(sway.z)});
        if (offsets.back() > peak) {
            peak = offsets.back();
            peakStep = i;
        }
    }
    for (int i = 0; i < 200; ++i) {
        if (offsets[i] > 0.1f * peak) lastLarge = i;
    }
    // Its tuning: 2.2 Hz at a damping ratio of 0.55 settles to 2 % in 4 / (zeta omega) = 0.53 s;
    // the bike's own suspension rings under it, so allow three times that.
    const Content::RiderTuning tuning;
    const float omega = 2.0f * engine::kPi * tuning.springLinearHz;
    const float settle = 4.0f / (tuning.springLinearDamping * omega);
    const float settledAfter = static_cast<float>(lastLarge - peakStep) * bikerig::BikeRig::kStep;
    std::printf("body spring: peak %.3f m, below 10 %% of it %.2f s after the peak (tuning settles in %.2f s)\n",
                peak, settledAfter, settle);
    EXPECT_GT(peak, 0.01f) << "it sways";
    // Held at its limit along each axis, however hard the landing.
    EXPECT_LE(widest, tuning.springLimit + 1e-4f) << "within its limit along each axis";
    EXPECT_LT(settledAfter, 3.0f * settle);
    EXPECT_LT(offsets.back(), 0.005f) << "no drift";
    rig.Run(3.0f);
    EXPECT_LT(engine::Magnitude(rig.biker->riderSpring.getLocalTransform().Position), 0.005f) << "no drift";
}

}  // namespace
