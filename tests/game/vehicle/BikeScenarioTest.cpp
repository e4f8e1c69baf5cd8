// Whole-bike rides on the riding grounds with scripted gamepad input, asserting the physics.

#include <gtest/gtest.h>

#include <cmath>

#include "BikeRig.h"
#include "engine/vehicle/SimWheel.h"
#include "game/crash/CrashManager.h"
#include "game/respawn/Respawn.h"
#include "game/vehicle/WheelSurfaceDetector.h"

namespace {

using bikerig::BikeRig;
using bikerig::PreloadedTakeOff;
using bikerig::RunUpHolding;
using Scripts::Colliders::SurfaceType;
using Scripts::Vehicle::TrickType;

constexpr float kG = 9.81f;

// Pedals flat out until the bike is moving at `speed` along its forward axis.
void RideUpTo(BikeRig& rig, float speed) {
    rig.Pedal(1.0f);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ForwardSpeed() >= speed; }, 30.0f));
}

TEST(BikeScenario, StandingStillStaysStillWithoutCreeping) {
    BikeRig rig;
    rig.Run(1.0f);
    const engine::Vec3 settled = rig.body->Position();
    for (int i = 0; i < 150; ++i) {
        rig.Step();
        ASSERT_EQ(rig.Status(), 3) << "step " << i;
        ASSERT_TRUE(rig.bike->IsStill()) << "step " << i;
    }
    const engine::Vec3 moved = rig.body->Position() - settled;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.005f);
    EXPECT_LT(std::fabs(moved.y), 0.005f);
    EXPECT_LT(rig.Speed(), 0.02f);
    EXPECT_GT(rig.Up().y, 0.999f);
    EXPECT_EQ(rig.bike->State.CurrentGear, 0);
    EXPECT_EQ(rig.bike->tricksManager->Type, TrickType::NONE);
}

TEST(BikeScenario, PedallingOnFlatGroundAcceleratesShiftsUpAndTopsOut) {
    BikeRig rig;
    rig.Run(0.5f);
    rig.Pedal(1.0f);
    int gear = 0;
    float topSpeed = 0.0f;
    for (int second = 1; second <= 40; ++second) {
        for (int i = 0; i < 50; ++i) {
            rig.Step();
            // Once rolling, gears only go up (in the first second a quick up-shift can drop the
            // crank below 40 rpm and come back down once).
            if (second > 1) {
                ASSERT_GE(rig.bike->State.CurrentGear, gear) << "at " << second << " s";
            }
            gear = rig.bike->State.CurrentGear;
            ASSERT_GT(rig.Up().y, 0.99f);
        }
        if (second == 2) {
            EXPECT_GT(rig.ForwardSpeed(), 3.5f);  // a brisk start: about 2 m/s² on average
            EXPECT_GT(rig.bike->State.CurrentGear, 2);
        }
        topSpeed = std::max(topSpeed, rig.ForwardSpeed());
    }
    EXPECT_EQ(rig.bike->State.CurrentGear, static_cast<int>(rig.bike->Settings.Drive.Gears.size()) - 1);
    // Top gear, crank torque held at its 80 rpm value: 21.7 N·m at the wheel against drag and
    // rolling resistance tops out near 12 m/s.
    EXPECT_GT(topSpeed, 10.5f);
    EXPECT_LT(topSpeed, 12.5f);
    EXPECT_LT(std::fabs(rig.body->Position().x), 0.5f) << "rides straight";
}

TEST(BikeScenario, BrakingFromSpeedStopsWithoutGoingOverTheBars) {
    BikeRig rig;
    rig.Run(0.5f);
    RideUpTo(rig, 8.0f);
    rig.Pedal(-1.0f);
    const engine::Vec3 start = rig.body->Position();
    const float v0 = rig.ForwardSpeed();
    float maxNoseDown = 0.0f;
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            maxNoseDown = std::max(maxNoseDown, -rig.Pitch());
            EXPECT_TRUE(rig.bike->RearWheel->IsGrounded() || rig.bike->FrontWheel->IsGrounded());
            return rig.ForwardSpeed() < 0.1f;
        },
        5.0f));
    const float distance = engine::Distance(start, rig.body->Position());
    // On dirt (grip 0.6) a bike stops from 8 m/s in 5-6 m at best; the brakes back off as the
    // load goes to the front wheel, so 3-6 m/s².
    EXPECT_GT(distance, v0 * v0 / (2.0f * 6.0f));
    EXPECT_LT(distance, v0 * v0 / (2.0f * 3.0f));
    EXPECT_LT(maxNoseDown, 10.0f) << "the rear wheel stays down";
}

struct TurnCase {
    float steer;
};
class SteadyTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(SteadyTurn, LeansIntoTheTurnAndHoldsACircle) {
    const float steer = GetParam().steer;
    BikeRig rig;
    rig.Run(0.5f);
    RideUpTo(rig, 6.0f);
    rig.Pedal(0.3f);
    rig.Steer(steer);
    rig.Run(3.0f);
    const float radius1 = rig.Speed() / std::fabs(rig.body->AngularVelocity().y);
    const float roll1 = rig.Roll();
    const float v1 = rig.Speed();
    for (int i = 0; i < 250; ++i) {
        rig.Step();
        ASSERT_GT(rig.Up().y, 0.9f) << "does not fall";
        ASSERT_EQ(rig.Status() & 3, 3);
    }
    const float radius2 = rig.Speed() / std::fabs(rig.body->AngularVelocity().y);
    const float v2 = rig.Speed();
    // Leans towards the side it steers to (right steer, right lean), as far as the steady-turn
    // lean the steering asks for.
    EXPECT_GT(roll1 * steer, 0.0f);
    EXPECT_NEAR(std::fabs(rig.Roll()), std::fabs(rig.bike->LeanAngle()), 2.0f);
    EXPECT_GT(rig.body->AngularVelocity().y * steer, 0.0f) << "turns the way it steers";
    // A steady circle: the lean holds, so the radius follows the (slowly rising) speed as v².
    EXPECT_NEAR(radius2 / (v2 * v2), radius1 / (v1 * v1), 0.08f * radius1 / (v1 * v1));
    // The lean matches the turn, tan(lean) = v² / (g R), within the tyres' slip.
    const float tanLean = std::tan(std::fabs(rig.Roll()) * engine::kDeg2Rad);
    EXPECT_NEAR(tanLean, v2 * v2 / (kG * radius2), 0.15f * tanLean);
}

INSTANTIATE_TEST_SUITE_P(BikeScenario, SteadyTurn,
                         ::testing::Values(TurnCase{0.5f}, TurnCase{-0.5f}, TurnCase{1.0f}));

class SlopeCoast : public ::testing::TestWithParam<float> {};

TEST_P(SlopeCoast, AcceleratesAtGravityLessRollingResistanceWhileSlow) {
    const float degrees = GetParam();
    BikeRig rig(Content::SlopeSceneName(degrees));
    rig.Step(25);  // set down 0.1 m above the slope at the start: settled on the springs
    const float v0 = rig.Speed();
    rig.Run(1.0f);
    const float v1 = rig.Speed();
    const float theta = degrees * engine::kDeg2Rad;
    const float expected = kG * (std::sin(theta) - 0.008f * std::cos(theta));
    // The spinning wheels take about 2 % (their inertia is 2 kg·r² against 100 kg); drag is
    // negligible below 3 m/s.
    EXPECT_NEAR((v1 - v0) / 1.0f, expected, 0.04f * expected);
    EXPECT_LT(v1, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(BikeScenario, SlopeCoast, ::testing::Values(3.0f, 6.0f, 10.0f));

// A kicker onto flat ground: the landing is 30 m past the lip, so the bike comes down on the flat.
Content::TestGroundSettings KickerToFlat() {
    Content::TestGroundSettings g;
    g.landing.gap = 30.0f;
    return g;
}

struct Flight {
    float predicted = 0.0f;
    float measured = 0.0f;
    TrickType typeAtTakeoff = TrickType::NONE;
    float pitchTurned = 0.0f;  // degrees about the bike's right axis during the flight
    float upAtLanding = 0.0f;
};

// From the moment no wheel touches until one does.
Flight Fly(BikeRig& rig) {
    Flight f;
    EXPECT_TRUE(rig.RunUntil([&] { return rig.Status() == 0; }, 5.0f));
    f.predicted = rig.bike->AirTimeAtTakeoff();
    f.typeAtTakeoff = rig.bike->tricksManager->Type;
    int steps = 0;
    while (rig.Status() == 0 && steps < 300) {
        rig.Step();
        ++steps;
        f.pitchTurned += engine::Dot(rig.body->AngularVelocity(), rig.root->transform.Right()) *
                         BikeRig::kStep * engine::kRad2Deg;
    }
    f.measured = static_cast<float>(steps) * BikeRig::kStep;
    f.upAtLanding = rig.Up().y;
    return f;
}

TEST(BikeScenario, KickerLaunchesAndTheLandingIsPredictedAtTakeoff) {
    BikeRig rig("jump", -160.0f, KickerToFlat());
    rig.Run(0.5f);
    rig.Pedal(1.0f);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.body->Position().z > 30.0f; }, 40.0f));
    rig.Pedal(0.0f);
    const Flight f = Fly(rig);
    EXPECT_GT(f.measured, 0.6f) << "a big air";
    EXPECT_NEAR(f.predicted, f.measured, 0.05f * f.measured);
    EXPECT_EQ(f.typeAtTakeoff, TrickType::NONE);
    EXPECT_GT(f.upAtLanding, 0.95f);
    rig.Run(1.0f);
    EXPECT_EQ(rig.Status() & 3, 3);
    EXPECT_GT(rig.Up().y, 0.99f);
}

// The air time predicted at take-off is the one flown, whatever the speed at the kicker: the path
// is walked for the tyres in the landing's attitude, not for the origin the bike turns about its
// centre of mass on the way.
// From the spawn 160 m before the kicker, pedal whenever slower than `speed` until 12 m before its
// lip, then coast.

TEST(BikeScenario, TheAirTimePredictedAtTakeoffIsFlownAtEverySpeed) {
    for (float approach : {7.0f, 8.5f, 10.0f, 11.0f}) {
        BikeRig rig("jump", -160.0f, KickerToFlat());
        RunUpHolding(rig, approach);
        const Flight f = Fly(rig);
        EXPECT_GT(f.measured, 0.5f) << approach;
        EXPECT_NEAR(f.predicted, f.measured, 0.05f * f.measured) << "approach at " << approach << " m/s";
    }
}

// The jump scene as built, ridden from a standstill at full pedal and left alone in the air: the
// approach that the kicker and landing are laid out for.
TEST(BikeScenario, JumpSceneFromAStandstillFliesASecondAndLandsOnTheFace) {
    const Content::TestGroundSettings ground;
    BikeRig rig("jump");
    rig.Run(1.0f);
    ASSERT_LT(rig.Speed(), 0.05f) << "settled at the spawn";
    rig.Pedal(1.0f);
    int steps = 0;
    float maxApproachPitch = 0.0f;
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            if (rig.body->Position().z > 1.0f && rig.body->Position().z < ground.lipDistance - 6.0f) {
                maxApproachPitch = std::max(maxApproachPitch, std::fabs(rig.Pitch()));
            }
            if (rig.body->Position().z > ground.lipDistance - 5.0f && rig.Status() == 0) return true;
            ++steps;
            return false;
        },
        10.0f));
    const float lipTime = static_cast<float>(steps) * BikeRig::kStep;
    const float lipSpeed = rig.Speed();
    EXPECT_LT(maxApproachPitch, 4.5f) << "no wheelie on the way";
    EXPECT_GT(lipTime, 5.0f);
    EXPECT_LT(lipTime, 7.0f);
    EXPECT_GT(lipSpeed, 8.0f);
    EXPECT_LT(lipSpeed, 10.0f);
    EXPECT_NEAR(rig.body->Position().z, ground.lipDistance, 1.5f) << "left from the lip";

    const Flight f = Fly(rig);
    EXPECT_GT(f.measured, 0.8f);
    EXPECT_LT(f.measured, 1.3f);
    EXPECT_NEAR(f.predicted, f.measured, 0.05f * f.measured);
    EXPECT_EQ(f.typeAtTakeoff, TrickType::NONE);
    EXPECT_LT(std::fabs(f.pitchTurned), 60.0f) << "levels out, no rotation of its own";
    // Down on the face: past the knuckle, above the foot of the face.
    const float knuckle = ground.lipDistance + ground.landing.gap;
    const float foot = knuckle + ground.landing.height / std::tan(ground.landing.angle * engine::kDeg2Rad);
    EXPECT_GT(rig.body->Position().z, knuckle);
    EXPECT_LT(rig.body->Position().z, foot);
    EXPECT_GT(f.upAtLanding, 0.97f);
    EXPECT_LT(std::fabs(rig.Roll()), 3.0f);
    EXPECT_LT(std::fabs(rig.Pitch() + ground.landing.angle), 12.0f) << "nose down along the face";

    // Rides out of the landing on its wheels.
    for (int i = 0; i < 75; ++i) {
        rig.Step();
        ASSERT_NE(rig.Status() & 3, 0) << "bounced off " << i << " steps after touching down";
        ASSERT_GT(rig.Up().y, 0.9f) << i;
        ASSERT_LT(std::fabs(rig.Roll()), 5.0f) << i;
    }
    EXPECT_EQ(rig.Status() & 3, 3);
    EXPECT_GT(rig.Up().y, 0.99f);
    EXPECT_GT(rig.ForwardSpeed(), 6.0f) << "rolls on down the run-out";
}

TEST(BikeScenario, PreloadedJumpWithPitchFlipsAtTakeoff) {
    BikeRig rig("jump", -160.0f, KickerToFlat());
    // Pull the stick back while crouching to charge a back flip.
    PreloadedTakeOff(rig, 0.0f, -1.0f, [&] {
        EXPECT_TRUE(rig.bike->tricksManager->IsPreload());
        EXPECT_EQ(rig.bike->State.flipPreload.value, -rig.bike->State.flipPreload.scale);
    });
    EXPECT_FALSE(rig.bike->tricksManager->IsPreload());
    EXPECT_TRUE(rig.bike->tricksManager->IsBackflip());
    const Flight f = Fly(rig);
    EXPECT_LT(f.pitchTurned, -270.0f) << "most of a turn backwards";
    rig.Run(1.0f);
    EXPECT_GT(rig.Up().y, 0.98f) << "rides away";
    EXPECT_EQ(rig.bike->tricksManager->Type & ~TrickType::FAKIE, TrickType::NONE);
    EXPECT_EQ(rig.bike->State.flipPreload.value, 0.0f) << "cleared by the landing";
}

struct GroundTrickCase {
    const char* name;
    bool braking;
};
class GroundTrick : public ::testing::TestWithParam<GroundTrickCase> {};

TEST_P(GroundTrick, RisesToItsTargetAngle) {
    const bool braking = GetParam().braking;
    BikeRig rig;
    rig.Run(0.5f);
    RideUpTo(rig, 6.0f);
    rig.Pedal(braking ? -1.0f : 0.0f);
    rig.Step(braking ? 5 : 1);
    rig.GroundTrickButton(true);
    rig.Step(2);
    rig.GroundTrickButton(false);
    const TrickType trick = braking ? TrickType::STOPPIE : TrickType::MANUAL;
    EXPECT_TRUE(HasAny(rig.bike->tricksManager->Type, trick));
    EXPECT_TRUE(rig.bike->tricksManager->IsTransition());
    const bool reached = rig.RunUntil(
        [&] {
            return braking ? rig.bike->PitchAngleStoppie() >= rig.bike->Settings.Tricks.stoppieTargetAngle
                           : rig.bike->PitchAngleManual() <= -rig.bike->Settings.Tricks.manualTargetAngle;
        },
        1.5f);
    EXPECT_TRUE(reached);
    rig.Step();
    EXPECT_FALSE(rig.bike->tricksManager->IsTransition()) << "the rise ended";
    EXPECT_TRUE(HasAny(rig.bike->tricksManager->Type, trick));
    EXPECT_EQ(braking ? rig.bike->wheelsStatus->isOnlyFrontGrounded()
                      : rig.bike->wheelsStatus->isOnlyRearGrounded(),
              true);
    // Held without the stick, the lifted wheel comes back down and the trick ends on both wheels.
    rig.Pedal(0.0f);
    EXPECT_TRUE(rig.RunUntil([&] { return rig.bike->tricksManager->Type == TrickType::NONE; }, 4.0f));
    rig.Run(0.5f);
    EXPECT_GT(rig.Up().y, 0.99f);
}

INSTANTIATE_TEST_SUITE_P(BikeScenario, GroundTrick,
                         ::testing::Values(GroundTrickCase{"Manual", false},
                                           GroundTrickCase{"Stoppie", true}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<bikerig::Sample> ScriptedRide() {
    BikeRig rig;
    rig.record = true;
    rig.Run(0.3f);
    rig.Pedal(1.0f);
    rig.Run(3.0f);
    rig.Steer(0.7f);
    rig.Run(2.0f);
    rig.Steer(-0.4f);
    rig.Pedal(-0.6f);
    rig.Run(2.0f);
    return rig.trace;
}

TEST(BikeScenario, SameInputTwiceGivesIdenticalTrajectories) {
    const auto first = ScriptedRide();
    const auto second = ScriptedRide();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_TRUE(first[i] == second[i]) << "diverged at step " << i;
    EXPECT_GT(engine::Magnitude(first.back().position - first.front().position), 10.0f);
}

}  // namespace

namespace {

TEST(BikeScenario, PreloadedSpinTurnsAroundAndLandsFacingForward) {
    BikeRig rig("jump", -160.0f, KickerToFlat());
    PreloadedTakeOff(rig, 1.0f, 0.0f);
    EXPECT_EQ(rig.bike->tricksManager->Type, TrickType::RIGHTSPIN);
    float yawTurned = 0.0f;
    while (rig.Status() == 0) {
        rig.Step();
        yawTurned += rig.body->AngularVelocity().y * BikeRig::kStep * engine::kRad2Deg;
        ASSERT_LT(yawTurned, 720.0f);
    }
    EXPECT_GT(yawTurned, 300.0f) << "about a full turn to the right";
    EXPECT_GT(rig.Forward().z, 0.95f) << "lands facing the way it flew";
    EXPECT_GT(rig.Up().y, 0.98f);
}

// A light flip and spin in each direction: the precession's corrections line the bike up with the
// flat by touch-down, and it rides away facing the way it flew.
TEST(BikeScenario, PreloadedFlipAndSpinLinesUpForTheLanding) {
    for (float whip : {0.3f, -0.3f}) {
        for (float pitch : {0.3f, -0.3f}) {
            BikeRig rig("jump", -160.0f, KickerToFlat());
            PreloadedTakeOff(rig, whip, pitch);
            const TrickType type = rig.bike->tricksManager->Type;
            ASSERT_TRUE(HasAny(type, TrickType::BACKFLIP | TrickType::FRONTFLIP)) << whip << ", " << pitch;
            ASSERT_TRUE(HasAny(type, TrickType::LEFTSPIN | TrickType::RIGHTSPIN)) << whip << ", " << pitch;
            const Flight f = Fly(rig);
            EXPECT_NEAR(f.measured, rig.bike->AirTimeAtTakeoff(), 0.1f) << whip << ", " << pitch;
            EXPECT_GT(f.upAtLanding, 0.95f) << whip << ", " << pitch << ": upright at touch-down";
            rig.Run(1.0f);
            EXPECT_EQ(rig.Status() & 3, 3) << whip << ", " << pitch;
            EXPECT_GT(rig.Forward().z, 0.9f) << whip << ", " << pitch << ": facing down the run-out";
        }
    }
}

TEST(BikeScenario, PreloadedFlipAndSpinPrecessesAboutATiltedAxis) {
    BikeRig rig("jump", -160.0f, KickerToFlat());
    PreloadedTakeOff(rig, 1.0f, -1.0f);
    EXPECT_EQ(rig.bike->tricksManager->Type, TrickType::BACKFLIP | TrickType::RIGHTSPIN);
    rig.Step();
    // Three quarters of the way from the take-off up to the left (a back flip with a right spin).
    const engine::Vec3 axis = rig.bike->PrecessionAxis();
    EXPECT_NEAR(engine::Magnitude(axis), 1.0f, 1e-4f);
    EXPECT_NEAR(engine::Angle(rig.bike->State.airTargetVectorsAtTO.Up(), axis), 67.5f, 5.0f);
    EXPECT_LT(engine::Dot(axis, rig.bike->State.airTargetVectorsAtTO.Right()), 0.0f);
    // The flight as predicted at take-off; what lands first after that is the ground's business.
    const int flight = static_cast<int>(std::ceil(rig.bike->AirTimeAtTakeoff() / BikeRig::kStep));
    int steps = 0;
    while (rig.Status() == 0 && steps < flight) {
        rig.Step();
        ++steps;
        const engine::Vec3 w = rig.body->AngularVelocity();
        ASSERT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z)) << "step " << steps;
        ASSERT_LT(engine::Magnitude(w), 25.0f);
    }
    EXPECT_GT(steps, flight - 10) << "stays in the air for the predicted flight";
}

}  // namespace

namespace {

TEST(BikeScenario, RidesTheParkTrailUprightOnItsSurfaces) {
    BikeRig rig("Park");
    rig.Run(1.0f);
    ASSERT_EQ(rig.Status(), 3);
    const auto* detector = rig.root->GetComponentInChildren<Scripts::Vehicle::WheelSurfaceDetector>();
    EXPECT_NE(detector->MainSurface(), SurfaceType::DEFAULT) << "the park's ground is painted";
    const engine::Vec3 start = rig.body->Position();
    rig.Pedal(0.6f);
    float lowestUp = 1.0f;
    for (int i = 0; i < 1000; ++i) {
        rig.Step();
        // A hard landing may throw the rider off: the bike lies where it fell until the respawn.
        if (!rig.session->Crash().IsRagdoll() && !rig.session->GetRespawn().Respawning()) {
            lowestUp = std::min(lowestUp, rig.Up().y);
        }
        ASSERT_TRUE(std::isfinite(rig.body->Position().y));
    }
    EXPECT_GT(lowestUp, 0.5f) << "never lies down while ridden";
    EXPECT_GT(engine::Distance(start, rig.body->Position()), 100.0f);
    EXPECT_EQ(rig.Status() & 3, 3);
}

}  // namespace
