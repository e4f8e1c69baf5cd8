// The bike's parts on their own, case by case; the whole bike where a part needs one.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BikeRig.h"
#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/SphereCollider.h"
#include "engine/tween/Tweens.h"
#include "engine/vehicle/SimWheel.h"
#include "game/vehicle/BrakeController.h"
#include "game/vehicle/Crank.h"
#include "game/vehicle/KeyedCurve.h"
#include "game/vehicle/Preload.h"
#include "game/vehicle/TrajectoryPredictor.h"
#include "game/vehicle/WheelSurfaceDetector.h"
#include "game/vehicle/WheelsStatus.h"
#include "game/vehicle/steering/Mode.h"
#include "game/vehicle/steering/Steer.h"

namespace Scripts::Vehicle {
// Writes a status as one update would have computed it.
struct WheelsStatusTestAccess {
    // Goes through SetStatus, so the previous status, the change flag and the event follow from
    // the call and the wheels need not touch anything.
    static void Set(WheelsStatus& s, WStatus status) { s.SetStatus(status); }
};
}  // namespace Scripts::Vehicle

namespace {

using bikerig::BikeRig;
using engine::Vec3;
using Scripts::Colliders::SurfaceType;
using Scripts::Vehicle::Bike;
using Scripts::Vehicle::TrickType;
using Scripts::Vehicle::WheelsStatus;
using Scripts::Vehicle::WheelsStatusTestAccess;
using Scripts::Vehicle::WStatus;
// One whole turn in radians, the amount the limited corrections below drop.
constexpr float kTwoPi = 2.0f * engine::kPi;

// --- wheel status ---------------------------------------------------------------------------------

struct StatusCase {
    const char* name;
    // A reading is grounded, then lateral slip, then longitudinal slip.
    WheelsStatus::WheelReading front, rear;
    // The sum of the status bits: 1 front grounded, 2 rear grounded, 4 front drifting, 8 rear
    // drifting.
    int expected;
};
class StatusFromWheels : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusFromWheels, Computes) {
    const StatusCase& c = GetParam();
    // A wheel drifts when the size of either slip is strictly above 0.25. A lateral slip of 0.2501
    // on the rear gives 1 + 2 + 8 = 11, while 0.25 stays at 3. Slip counts only on a grounded
    // wheel: an airborne rear with 0.9 adds nothing, leaving 1 for the front.
    EXPECT_EQ(static_cast<int>(WheelsStatus::Compute(c.front, c.rear, 0.25f)), c.expected);
}

// The function at the end turns the name of each row into the test's suffix, so the names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    WheelsStatus, StatusFromWheels,
    ::testing::Values(StatusCase{"BothDownSmallSlips", {true, 0.1f, 0.1f}, {true, -0.2f, 0.05f}, 3},
                      StatusCase{"RearLateralJustAbove", {true, 0.0f, 0.0f}, {true, 0.2501f, 0.0f}, 11},
                      StatusCase{"RearLateralAtThreshold", {true, 0.0f, 0.0f}, {true, 0.25f, 0.0f}, 3},
                      StatusCase{"RearNegativeLateral", {true, 0.0f, 0.0f}, {true, -0.3f, 0.0f}, 11},
                      StatusCase{"RearLongitudinalOnly", {true, 0.0f, 0.0f}, {true, 0.0f, -1.0f}, 11},
                      StatusCase{"FrontDrifts", {true, 0.5f, 0.0f}, {true, 0.0f, 0.0f}, 7},
                      StatusCase{"BothDrift", {true, 0.0f, 0.9f}, {true, 0.6f, 0.0f}, 15},
                      StatusCase{"AirborneRearKeepsOldSlip", {true, 0.0f, 0.0f}, {false, 0.9f, 0.9f}, 1},
                      StatusCase{"OnlyRear", {false, 2.0f, 0.0f}, {true, 0.0f, 0.0f}, 2},
                      StatusCase{"BothAir", {false, 1.0f, 1.0f}, {false, 1.0f, 1.0f}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusEvents : ::testing::Test {
    // Declared before the status because members are built in order of declaration, and the status
    // is built from the two wheels.
    engine::SimWheel front, rear;
    WheelsStatus status{front, rear, 0.25f};
    int raised = 0;
    void SetUp() override {
        // Counts the events alone; the tests read the details from the status itself.
        status.changed.Add([this] { ++raised; });
    }
};

TEST_F(StatusEvents, FirstGroundedUpdateIsALanding) {
    EXPECT_TRUE(status.isBothAir());
    WheelsStatusTestAccess::Set(status, WStatus::FRONTGROUNDED | WStatus::REARGROUNDED);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(status.isStatusChanged);
    // A new status starts in the air, so the first contact is a real change and the previous
    // status reads as airborne.
    EXPECT_TRUE(status.isPrevAir());
    EXPECT_TRUE(status.isBothGrounded());
}

TEST_F(StatusEvents, SameStatusTwiceRaisesOnce) {
    WheelsStatusTestAccess::Set(status, WStatus::REARGROUNDED);
    WheelsStatusTestAccess::Set(status, WStatus::REARGROUNDED);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(status.isStatusChanged);
    // The repeated write still moves the current status into prevStatus. The previous status is
    // therefore that of the last update, not that of the last change.
    EXPECT_EQ(status.prevStatus, status.status());
    EXPECT_TRUE(status.isOnlyRearGrounded());
}

TEST_F(StatusEvents, TakeOffRaisesOnceWithTheOldGroundedStatus) {
    WheelsStatusTestAccess::Set(status, WStatus::FRONTGROUNDED | WStatus::REARGROUNDED);
    // Drops the event of the landing that set the scene, so that only the take-off is counted.
    raised = 0;
    WheelsStatusTestAccess::Set(status, WStatus{});
    EXPECT_EQ(raised, 1);
    // 3 is both grounded bits, 1 + 2, with no drift.
    EXPECT_EQ(static_cast<int>(status.prevStatus), 3);
    EXPECT_TRUE(status.isBothAir());
    EXPECT_FALSE(status.isPrevAir());
}

TEST_F(StatusEvents, DriftStartingIsAChange) {
    WheelsStatusTestAccess::Set(status, WStatus::FRONTGROUNDED | WStatus::REARGROUNDED);
    raised = 0;
    // Only the bit 8 is new. The wheels stay grounded, so a listener cannot take each event for a
    // landing or a take-off.
    WheelsStatusTestAccess::Set(status, WStatus::FRONTGROUNDED | WStatus::REARGROUNDED | WStatus::REARDRIFT);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(status.isRearDrifting());
}

TEST(WheelsStatusTests, BothGroundedWhateverTheDriftBits) {
    engine::SimWheel front, rear;
    WheelsStatus status(front, rear, 0.25f);
    // The two grounded bits with each combination of the drift bits 4 and 8. Comparing the status
    // with 3 directly would miss the last three.
    for (int s : {3, 7, 11, 15}) {
        WheelsStatusTestAccess::Set(status, static_cast<WStatus>(s));
        EXPECT_TRUE(status.isBothGrounded()) << s;
        EXPECT_FALSE(status.isOnlyFrontGrounded()) << s;
    }
    // 5 is the front grounded and drifting, 1 + 4, and 10 is the same for the rear, 2 + 8.
    for (int s : {0, 1, 2, 5, 10}) {
        WheelsStatusTestAccess::Set(status, static_cast<WStatus>(s));
        EXPECT_FALSE(status.isBothGrounded()) << s;
    }
    WheelsStatusTestAccess::Set(status, static_cast<WStatus>(5));
    EXPECT_TRUE(status.isOnlyFrontGrounded());
}

// --- preloads, brakes, drive train -----------------------------------------------------------------

TEST(PreloadTests, ReachesFullScaleInAThirdOfASecondAndLandsExactly) {
    Scripts::Vehicle::Preload p;  // scale 1, speed 3
    int steps = 0;
    // The cap turns a value that never arrives into a failed step count instead of an endless
    // loop.
    while (p.value < 1.0f && steps < 100) {
        p.calc(1.0f, 0.02f);
        ++steps;
    }
    EXPECT_EQ(steps, 17);  // 16 steps of 0.06 leave 0.04, the 17th lands on 1
    EXPECT_EQ(p.value, 1.0f);
    p.calc(-0.5f, 0.02f);
    // The value heads for the new target at the same 0.06 a step, from 1 to 0.94. The sign test
    // below reads where the value is, not where it is going, so it stays positive for a while
    // after the input has flipped.
    EXPECT_FLOAT_EQ(p.value, 0.94f);
    EXPECT_TRUE(p.isPositive());
}

struct BrakeCase {
    const char* name;
    // The last field is the share of the full 250 that should remain.
    float input, sLong, sLat, thisLoad, otherLoad, fraction;
};
class BrakeTarget : public ::testing::TestWithParam<BrakeCase> {};

TEST_P(BrakeTarget, EasesOffLikeAnAntiLockBrake) {
    const BrakeCase& c = GetParam();
    // Each cause takes its share off the torque the input asks for. A longitudinal slip of 0.5
    // leaves half, whereas a lateral slip of only 0.01 already costs 0.01^0.2, about 0.4, and
    // leaves 0.6. A load difference of 400 between the wheels costs a quarter and 800 costs
    // everything.
    EXPECT_NEAR(Scripts::Vehicle::BrakeController::TargetTorque(250.0f, c.input, c.sLong, c.sLat, c.thisLoad,
                                                                c.otherLoad),
                250.0f * c.fraction, 1e-3f);
}

// The row with a difference of 1500 guards the lower end: the torque stops at 0 and does not turn
// negative. Its own wheel is the lighter one, so the difference counts in either direction.
INSTANTIATE_TEST_SUITE_P(
    BrakeController, BrakeTarget,
    ::testing::Values(BrakeCase{"Gripping", 1.0f, 0.0f, 0.0f, 500.0f, 500.0f, 1.0f},
                      BrakeCase{"HalfInput", 0.5f, 0.0f, 0.0f, 500.0f, 500.0f, 0.5f},
                      BrakeCase{"HalfSliding", 1.0f, 0.5f, 0.0f, 500.0f, 500.0f, 0.5f},
                      BrakeCase{"OnePercentSideways", 1.0f, 0.0f, 0.01f, 500.0f, 500.0f,
                                1.0f - std::pow(0.01f, 0.2f)},
                      BrakeCase{"LoadDifference400", 1.0f, 0.0f, 0.0f, 700.0f, 300.0f, 0.75f},
                      BrakeCase{"LoadDifference800", 1.0f, 0.0f, 0.0f, 900.0f, 100.0f, 0.0f},
                      BrakeCase{"LoadDifferenceBeyond", 1.0f, 0.0f, 0.0f, 0.0f, 1500.0f, 0.0f},
                      BrakeCase{"FullySliding", 1.0f, 1.0f, 0.0f, 500.0f, 500.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrakeControllerTests, ClosesATenthOfTheGapEachStep) {
    engine::SimWheel a, b;  // no slip, equal (zero) loads
    Scripts::Vehicle::BrakeController brake(a, b, 250.0f);
    float torque = 0.0f;
    // The controller keeps its last torque, so the calls build on each other. The first gives 25,
    // the second 25 + 22.5, and the tenth about 162.8. The result depends on how often it is
    // called, so it belongs in the fixed step, once.
    for (int i = 0; i < 10; ++i) torque = brake.GetBrakeToruqe(1.0f);
    EXPECT_NEAR(torque, 250.0f * (1.0f - std::pow(0.9f, 10.0f)), 1e-3f);  // about 65 %
    const float before = torque;
    // Letting go works the same way: a tenth of the gap to zero comes off, which leaves about
    // 146.5.
    EXPECT_NEAR(brake.GetBrakeToruqe(0.0f), 0.9f * before, 1e-3f);
}

TEST(DriveTrain, CrankSpeedAndDriveTorqueThroughTheGear) {
    const std::vector<int> gears{52, 42, 36, 32, 28, 24, 21, 18, 16, 14, 12, 10};
    const Scripts::Vehicle::KeyedCurve torque({{0.0f, 170.0f}, {40.0f, 139.0f}, {80.0f, 60.0f}});
    // The ratio is 32 over the gear's entry, here 32 / 10 = 3.2, and the crank turns at 300 / 3.2
    // = 93.75.
    EXPECT_FLOAT_EQ(Bike::GetMaxCrankRPM(300.0f, 32.0f, gears, 11), 93.75f);
    EXPECT_FLOAT_EQ(Bike::GetMaxCrankRPM(-64.0f, 32.0f, gears, 3), -64.0f) << "rolling backwards";
    // 120 lies beyond the last key, so the curve gives its end value 60, and the ratio 3.2 brings
    // that down to 18.75.
    EXPECT_FLOAT_EQ(Bike::GetMaxDriveTorque(32.0f, torque, gears, 11, 120.0f), 60.0f / 3.2f)
        << "held at 80 rpm";
    // A crank speed below the first key reads 170. The ratio 32 / 52 is below 1, so dividing by it
    // raises the torque to 276.25.
    EXPECT_FLOAT_EQ(Bike::GetMaxDriveTorque(32.0f, torque, gears, 0, -50.0f), 170.0f / (32.0f / 52.0f))
        << "read at 0";
    // 20 lies halfway between the keys 0 and 40, so the torque is the mean of 170 and 139. The
    // ratio of gear 3 is 32 / 32 and changes nothing.
    EXPECT_FLOAT_EQ(Bike::GetMaxDriveTorque(32.0f, torque, gears, 3, 20.0f), 154.5f);
    // The table has 12 entries, so 12 is the first index past its end. Both functions have to
    // check the gear themselves.
    for (int outside : {-1, 12, 1000}) {
        EXPECT_THROW(Bike::GetMaxCrankRPM(300.0f, 32.0f, gears, outside), engine::IndexOutOfRangeError) << outside;
        EXPECT_THROW(Bike::GetMaxDriveTorque(32.0f, torque, gears, outside, 20.0f), engine::IndexOutOfRangeError)
            << outside;
    }
    try {
        // The loop above has shown that 12 throws; this reads the text, which has to name both the
        // gear and the size of the table.
        Bike::GetMaxCrankRPM(300.0f, 32.0f, gears, 12);
    } catch (const engine::IndexOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "Gear 12 is outside the gear table of 12 gears");
    }
}

// --- steering --------------------------------------------------------------------------------------

TEST(SteerTests, ClampedSteerLimitIsTheSteerOfTheLargestLean) {
    // The lean goes in as radians, while the limit comes back in degrees.
    const float lean = 20.0f * engine::kDeg2Rad;
    using Scripts::Vehicle::Steering::Steer;
    // sin(20°) * 1.18562 * 9.81 / 10² is 0.0398 radians, or 2.28 degrees.
    EXPECT_NEAR(Steer::ClampedSteerLimit(lean, 1.18562f, 0.0f, 9.81f, 10.0f), 2.28f, 0.01f);
    // A fifth of the speed allows 25 times the steer, because the speed enters squared.
    EXPECT_NEAR(Steer::ClampedSteerLimit(lean, 1.18562f, 0.0f, 9.81f, 2.0f), 57.0f, 0.1f);
    // At a standstill the division by v² gives infinity, which means no limit. Code that uses the
    // result has to cap it before multiplying, as infinity times a steer of 0 is NaN.
    EXPECT_TRUE(std::isinf(Steer::ClampedSteerLimit(lean, 1.18562f, 0.0f, 9.81f, 0.0f)));
    // Full steer at the limit gives exactly the largest lean: sin(lean) = steer · v² / (wheelBase · g).
    const float steer = Steer::ClampedSteerLimit(lean, 1.18562f, 0.0f, 9.81f, 10.0f) * engine::kDeg2Rad;
    EXPECT_NEAR(std::asin(steer * 100.0f / (1.18562f * 9.81f)) * engine::kRad2Deg, 20.0f, 1e-3f);
}

TEST(SteerModeTests, AFlipInsideTheFadeRestartsFromTheWeightReached) {
    engine::Runtime runtime(0.02);
    bool condition = false;
    using Scripts::Vehicle::Steering::Mode;
    Mode mode(
        runtime, Mode::Type::FULL, [&] { return condition; }, [] { return 10.0f; }, 0.25f,
        engine::Easing::Linear);
    // The condition is false at the start, so this mode has no weight yet.
    EXPECT_EQ(mode.Weight(), 0.0f);
    EXPECT_EQ(mode.Value(), 0.0f) << "unweighted modes give nothing";
    condition = true;
    // The condition is looked at only in this call. Changing the variable alone starts no fade.
    mode.CheckCondition();
    // 0.15 seconds of a 0.25 second fade. The bounds below are loose, so they do not depend on
    // whether the first frame already counts.
    for (int i = 0; i < 3; ++i) runtime.Frame(0.05);
    const float reached = mode.Weight();
    EXPECT_GT(reached, 0.3f);
    EXPECT_LT(reached, 1.0f);
    // Value is all or nothing: the full 10 although the weight is still below 1. The blending by
    // weight is left to the caller.
    EXPECT_EQ(mode.Value(), 10.0f);
    condition = false;
    mode.CheckCondition();
    // One frame is a fifth of the fade. Restarting from 1 would push the weight above the value
    // reached, and dropping straight to 0 would break the lower bound.
    runtime.Frame(0.05);
    EXPECT_LT(mode.Weight(), reached);
    EXPECT_GT(mode.Weight(), reached - 0.25f) << "no jump";
    // Half a second, twice the length of the fade, so the weight must have settled at exactly 0.
    for (int i = 0; i < 10; ++i) runtime.Frame(0.05);
    EXPECT_EQ(mode.Weight(), 0.0f);
}

TEST(SteerModeTests, TheVelocityAlignedModeStartsWeighted) {
    engine::Runtime runtime(0.02);
    using Scripts::Vehicle::Steering::Mode;
    Mode aligned(
        runtime, Mode::Type::VELOCITYALIGNED, [] { return false; }, [] { return 1.0f; }, 0.25f,
        engine::Easing::Linear);
    // The type alone gives this mode its weight, since its condition is false from the start.
    EXPECT_EQ(aligned.Weight(), 1.0f);
    aligned.CheckCondition();  // false again: no change, no fade
    runtime.Frame(0.5);
    EXPECT_EQ(aligned.Weight(), 1.0f);
}

// --- air control -----------------------------------------------------------------------------------

struct LimitCase {
    // t is the time left, limit the largest rate wanted, x the rate asked for and current the rate
    // the body has now.
    float t, limit, x, current, expected;
};
class LimitedCorrection : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitedCorrection, DropsWholeTurns) {
    const LimitCase& c = GetParam();
    // A rate above the limit loses one whole turn spread over the time left, which ends in the
    // same orientation. With t = 1 the rate 15 becomes 15 - 6.28 = 8.72. With t = 0.5 a turn costs
    // 12.57, which would take 11 past zero, so the current 3 is kept.
    EXPECT_NEAR(Bike::LimitRate(c.current, c.x, c.limit, c.t), c.expected, 1e-4f);
}

// The mirrored row shows that the sign is preserved. The last row sits exactly on the limit and
// passes unchanged, so only rates beyond it are reduced.
INSTANTIATE_TEST_SUITE_P(
    Bike, LimitedCorrection,
    ::testing::Values(LimitCase{1.0f, 10.0f, 15.0f, 3.0f, 15.0f - kTwoPi},
                      LimitCase{1.0f, 10.0f, -15.0f, 3.0f, -(15.0f - kTwoPi)},
                      LimitCase{1.0f, 10.0f, 11.0f, 3.0f, 11.0f - kTwoPi},
                      LimitCase{0.5f, 10.0f, 11.0f, 3.0f, 3.0f},  // 4π overshoots: keep c
                      LimitCase{0.5f, 10.0f, 9.0f, 3.0f, 9.0f}, LimitCase{1.0f, 10.0f, 10.0f, 3.0f, 10.0f}));

TEST(WheelSurface, MainSurfaceOfTheWeights) {
    using D = Scripts::Vehicle::WheelSurfaceDetector;
    EXPECT_EQ(D::GetMainSurface({0.0f, 0.3f, 0.7f, 0.0f, 0.0f}), SurfaceType::GRASS);
    EXPECT_EQ(D::GetMainSurface({0.0f, 0.4f, 0.4f, 0.2f, 0.0f}), SurfaceType::ROCK);
    // An equal split goes to the later of the two, the same entry that wins with 0.7 above.
    EXPECT_EQ(D::GetMainSurface({0.0f, 0.5f, 0.5f, 0.0f, 0.0f}), SurfaceType::GRASS);
    // With no weight at all there is still an answer, DEFAULT, so a wheel without surface data
    // needs no special case.
    EXPECT_EQ(D::GetMainSurface({0.0f, 0.0f, 0.0f, 0.0f, 0.0f}), SurfaceType::DEFAULT);
    EXPECT_EQ(D::GetMainSurface({0.6f, 0.0f, 0.0f, 0.0f, 0.4f}), SurfaceType::DEFAULT);
    EXPECT_EQ(D::GetMainSurface({0.0f, 0.0f, 0.0f, 0.0f, 1.0f}), SurfaceType::WOOD);
}

// --- the whole bike --------------------------------------------------------------------------------

struct SettledBike : ::testing::Test {
    BikeRig rig;
    // One second of simulation lets the bike come to rest on its wheels. The tests count on
    // grounded wheels, and a take-off is an event only when the status was grounded before.
    void SetUp() override { rig.Run(1.0f); }
};

TEST_F(SettledBike, AGearOutsideTheTableStopsTheStepWithAnError) {
    // The size is the first index past the end.
    rig.bike->State.CurrentGear = static_cast<int>(rig.bike->Settings.Drive.Gears.size());
    EXPECT_THROW(rig.Step(), engine::IndexOutOfRangeError);
    // The failed step must not leave the simulation stuck: with a valid gear the next one runs.
    rig.bike->State.CurrentGear = 0;
    EXPECT_NO_THROW(rig.Step());
}

TEST_F(SettledBike, StillnessThresholdIsStrict) {
    rig.body->SetVelocity(Vec3(0.1f, 0.0f, 0.0f));
    EXPECT_TRUE(rig.bike->IsStill());
    // The threshold itself already counts as moving. Both velocities lie on different axes, so it
    // is the length that matters and not one component.
    rig.body->SetVelocity(Vec3(0.0f, 0.0f, 0.2f));
    EXPECT_FALSE(rig.bike->IsStill());
}

TEST_F(SettledBike, DragOpposesTheMotionAndVanishesAtTinySpeeds) {
    const auto& aero = rig.bike->Settings.Aerodynamic;
    // Below a tiny speed the force is exactly zero, so a resting bike gets no drag in a random
    // direction.
    EXPECT_EQ(aero.calcForce(Vec3(0.0f, 0.0f, 1e-5f)), Vec3(0.0f));
    const Vec3 idle = aero.calcForce(Vec3(0.0f, 0.0f, 10.0f));
    // Half the density times coefficient times area times speed squared, with 10² = 100. The minus
    // sign points it against the motion along z.
    EXPECT_NEAR(idle.z, -0.5f * aero.Rho * aero.IdleCd * aero.IdleS * 100.0f, 1e-3f);
    // The second argument selects the crouched pair of coefficient and area, which has to give the
    // smaller force.
    const Vec3 crouched = aero.calcForce(Vec3(0.0f, 0.0f, 10.0f), true);
    EXPECT_NEAR(crouched.z, -0.5f * aero.Rho * aero.PreloadCd * aero.PreloadS * 100.0f, 1e-3f);
    EXPECT_LT(std::fabs(crouched.z), std::fabs(idle.z));
}

TEST_F(SettledBike, RollingBackwardsFasterThanTheThresholdIsFakie) {
    // One speed on each side of the threshold, and both roll backwards.
    for (float speed : {0.3f, 0.19f}) {
        rig.body->SetVelocity(rig.Forward() * -speed);
        rig.Step();
        EXPECT_EQ(rig.bike->tricksManager->IsFakie(), speed > Bike::STILLTHRESHOLD) << speed;
        rig.body->SetVelocity(Vec3(0.0f));
        // Twenty steps at rest, so that neither the fakie nor leftover motion from the first speed
        // reaches the second.
        rig.Step(20);
    }
}

TEST_F(SettledBike, TakeOffDecidesTheFlipAndSpinFromThePreloads) {
    struct Case {
        float flip, spin;
        TrickType expected;
    };
    // A negative flip is a backflip and a positive one a frontflip; a positive spin goes right.
    // The two combine freely, and a preload of 0 adds no flag.
    for (const Case& c : {Case{-0.4f, 0.7f, TrickType::BACKFLIP | TrickType::RIGHTSPIN},
                          Case{0.5f, 0.0f, TrickType::FRONTFLIP}, Case{0.0f, -1.0f, TrickType::LEFTSPIN},
                          Case{0.0f, 0.0f, TrickType::NONE}}) {
        // Ground flags are set on purpose: the take-off has to replace them, not add to them.
        rig.bike->tricksManager->Type = TrickType::PRELOAD | TrickType::FAKIE;
        rig.bike->State.flipPreload.value = c.flip;
        rig.bike->State.spinPreload.value = c.spin;
        // An empty status is a take-off. The tricks manager reacts to the event itself, so the
        // flags are checked without a step in between.
        WheelsStatusTestAccess::Set(*rig.bike->wheelsStatus, WStatus{});
        EXPECT_EQ(rig.bike->tricksManager->Type, c.expected) << c.flip << " " << c.spin;
        // Also puts the wheels back on the ground for the next row. Without it the next empty
        // status would be no change and would raise nothing.
        WheelsStatusTestAccess::Set(*rig.bike->wheelsStatus, WStatus::FRONTGROUNDED | WStatus::REARGROUNDED);
        EXPECT_EQ(rig.bike->tricksManager->Type, c.expected) << "a landing leaves the flags to the step";
    }
}

TEST_F(SettledBike, WhipInTheAirOnlyWithoutAnotherTrick) {
    rig.AirStick(1.0f, 0.0f);
    rig.Step(10);
    // The whip follows the stick over several steps, hence the ten above. The rest of the test
    // means nothing while it is 0.
    ASSERT_GT(rig.provider->Whip(), 0.0f);
    // With both preloads at 0 the take-off leaves no trick, which is the only state in which a
    // whip may start.
    rig.bike->State.flipPreload.value = 0.0f;
    rig.bike->State.spinPreload.value = 0.0f;
    WheelsStatusTestAccess::Set(*rig.bike->wheelsStatus, WStatus{});
    rig.bike->tricksManager->Update();
    EXPECT_EQ(rig.bike->tricksManager->Type, TrickType::WHIP);
    // The stick is still held over, so the same input that gave a whip before must now leave the
    // backflip alone.
    rig.bike->tricksManager->Type = TrickType::BACKFLIP;
    rig.bike->tricksManager->Update();
    EXPECT_EQ(rig.bike->tricksManager->Type, TrickType::BACKFLIP);
}

TEST_F(SettledBike, GroundTrickWhileBrakingStoppieThenManualThenNothing) {
    rig.Pedal(-1.0f);
    // The bike has to take in the pedal input first, because the press below depends on whether it
    // is braking.
    rig.Step();
    auto& tricks = *rig.bike->tricksManager;
    rig.bike->OnGroundTrick();
    EXPECT_TRUE(tricks.IsStoppie());
    EXPECT_FALSE(tricks.IsManual());
    rig.bike->OnGroundTrick();  // still braking, already a stoppie: switches to a manual
    EXPECT_TRUE(tricks.IsManual());
    EXPECT_FALSE(tricks.IsStoppie());
    // Off the brake, pressing during a manual does nothing (on the brake it would be a stoppie).
    rig.Pedal(0.0f);
    rig.Step();
    ASSERT_TRUE(tricks.IsManual());
    // The whole flag set is compared, so the press may not add a second flag beside the manual
    // either.
    const TrickType during = tricks.Type;
    rig.bike->OnGroundTrick();
    EXPECT_EQ(tricks.Type, during);
}

// A 5 mm ball off the bike's path, for the landing predictor to walk.
engine::RigidBody& AddBall(BikeRig& rig, const Vec3& at) {
    engine::SceneObject& ball = rig.scene->CreateObject("Ball");
    // The predictors below look for the Ground layer. On the default layer the ball cannot be
    // taken for its own landing place.
    ball.SetLayer(engine::PhysicsLayers::kDefault);
    ball.transform.SetPosition(at);
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.005f);
    return ball.AddComponent<engine::RigidBody>();
}

TEST_F(SettledBike, LandingPredictionOfABodyThrownStraightUp) {
    auto& body = AddBall(rig, Vec3(5.0f, 0.01f, 0.0f));
    rig.Step();
    // Set after the step, so gravity has not yet changed it when the walk begins.
    body.SetVelocity(Vec3(0.0f, 5.0f, 0.0f));
    Scripts::Vehicle::TrajectoryPredictor predictor(body, 0.08f, 1000.0f,
                                                    engine::LayerMask::GetMask({"Ground"}));
    // The argument is a constant extra force on the body; zero leaves a plain throw under gravity.
    predictor.calculate(Vec3(0.0f));
    // Up and down again takes 2v / g, about 1.02 seconds. The start 1 cm above the ground adds
    // some 2 milliseconds, well inside the tolerance.
    const float flight = 2.0f * 5.0f / 9.81f;
    EXPECT_NEAR(predictor.time(), flight, 0.01f);
    // The velocity reported is that at the end of the segment that hit, not at the hit itself. It
    // therefore lies between -5 and -5 - 9.81 * 0.08, and the expected value is the middle of that
    // span.
    EXPECT_NEAR(predictor.velocity().y, -5.0f - 0.5f * 9.81f * 0.08f, 0.5f * 9.81f * 0.08f);
    EXPECT_NEAR(predictor.point().x, 5.0f, 1e-4f);
    // 1.02 / 0.08 is rounded up to 13 segments, plus one to spare, out of the 1000 allowed.
    EXPECT_LE(predictor.stepsTaken(), static_cast<int>(std::ceil(flight / 0.08f)) + 1)
        << "stops at the first hit";

    // A landing inside the first segment.
    body.SetVelocity(Vec3(0.0f, -2.0f, 0.0f));
    predictor.calculate(Vec3(0.0f));
    EXPECT_EQ(predictor.stepsTaken(), 1);
    // From about 1 cm at 2 m/s the landing comes after some 5 milliseconds of a segment that lasts
    // 80.
    EXPECT_LT(predictor.time(), predictor.timeStep);

    // No ground within reach: the end of the path, normal up, the last velocity kept.
    predictor.maxSteps = 3.0f;
    body.SetVelocity(Vec3(0.0f, 20.0f, 0.0f));
    // Read before the call, since a walk without a hit must leave this value alone.
    const Vec3 before = predictor.velocity();
    predictor.calculate(Vec3(0.0f));
    EXPECT_EQ(predictor.stepsTaken(), 3);
    EXPECT_EQ(predictor.normal(), engine::kUp);
    EXPECT_EQ(predictor.velocity(), before);
    // Three segments of 0.08 seconds, with the ball still on its way up.
    EXPECT_NEAR(predictor.time(), 0.24f, 1e-5f);
}

TEST_F(SettledBike, TheLandingIsWalkedForThePointNamedFromTheCentreOfMass) {
    auto& body = AddBall(rig, Vec3(5.0f, 1.0f, 0.0f));
    // Keeps the ball at exactly 1 m during the step. The predictor applies the gravity of the
    // world by itself, so the walk still falls.
    body.SetUseGravity(false);
    rig.Step();
    body.SetVelocity(Vec3(0.0f));
    Scripts::Vehicle::TrajectoryPredictor predictor(body, 0.08f, 1000.0f, engine::LayerMask::GetMask({"Ground"}));
    predictor.calculate(Vec3(0.0f));
    // A fall of 1 m takes sqrt(2h / g), about 0.45 seconds.
    EXPECT_NEAR(predictor.time(), std::sqrt(2.0f * 1.0f / 9.81f), 0.01f) << "from the body's position";
    predictor.SetContactOffset(Vec3(0.0f, -0.5f, 0.0f));
    predictor.calculate(Vec3(0.0f));
    // The contact point starts at 0.5 m and needs about 0.32 seconds.
    EXPECT_NEAR(predictor.time(), std::sqrt(2.0f * 0.5f / 9.81f), 0.01f) << "half a metre lower";
    // The point reported is where the contact point meets the ground, without the offset taken
    // back out.
    EXPECT_NEAR(predictor.point().y, 0.0f, 1e-3f);
    predictor.ClearContactOffset();
    predictor.calculate(Vec3(0.0f));
    EXPECT_NEAR(predictor.time(), std::sqrt(2.0f * 1.0f / 9.81f), 0.01f);
}

// The landing walk as a line cast per segment all the way, for the predictor to match float for
// float: its time, distance, end point and velocity.
struct Walk {
    float time = 0.0f, distance = 0.0f;
    Vec3 point{0.0f}, velocity{0.0f};
    int steps = 0;
    bool hit = false;
};
// The velocity passed in is returned unchanged when nothing is hit.
Walk CastEverySegment(const engine::RigidBody& body, float dt, int segments, engine::LayerMask mask, Vec3 velocity) {
    const engine::PhysicsWorld& world = engine::PhysicsWorld::Of(body.GetRuntime());
    // The grouping of the products matters. The results are compared for exact equality, and
    // multiplying in another order could round differently.
    const Vec3 g = world.Gravity(), dv = dt * g, dp = dt * (dt * (0.5f * g));
    Walk w;
    Vec3 p = body.Position(), v = body.Velocity();
    for (int i = 0; i < segments; ++i) {
        // The step uses the velocity from its start and adds the gravity part separately; only
        // then is the velocity advanced. With the two lines swapped, gravity would count twice
        // over the step.
        const Vec3 next = p + v * dt + dp;
        v = v + dv;
        w.distance += engine::Distance(p, next);
        w.time += dt;
        w.steps = i + 1;
        engine::RaycastHit hit;
        if (world.Linecast(p, next, hit, mask)) {
            // The part of the segment beyond the hit is taken off again. Distance loses it
            // directly, and time loses it at the speed of the segment's end. With a slow end speed
            // this can remove more than the step added, so the time may drop below 0.
            const float overshoot = engine::Distance(next, hit.point);
            w.distance -= overshoot;
            w.time -= overshoot / engine::Magnitude(v);
            w.point = hit.point;
            w.velocity = v;
            w.hit = true;
            return w;
        }
        p = next;
    }
    w.point = p;
    w.velocity = velocity;  // a walk that meets nothing keeps the last landing's velocity
    return w;
}

TEST_F(SettledBike, TheLandingWalkCastsOnlyWhileItCanStillMeetSomething) {
    auto& body = AddBall(rig, Vec3(5.0f, 2.0f, 0.0f));
    body.SetUseGravity(false);
    // A ball on the ground's layer far under the flat ground, for a walk from below it to land on.
    auto& under = AddBall(rig, Vec3(5.0f, -40.0f, 0.0f));
    under.SetUseGravity(false);
    // Kinematic and without gravity, so it stays at -40 through the steps of the loop.
    under.SetKinematic(true);
    under.Object().SetLayer(engine::PhysicsLayers::kGround);
    const engine::LayerMask ground = engine::LayerMask::GetMask({"Ground"});
    struct Case {
        const char* name;
        Vec3 from, velocity;
        bool lands;
        // Falling the 37 m from -3 to -40 takes about 2.75 seconds, or some 34 segments. The third
        // row therefore needs at least 33 casts, and 48 leaves a margin before casting has to
        // stop.
        int leastCast, mostCast;  // of the 1000 segments
    };
    for (const Case& c : {Case{"thrown up, lands on the ground", {3.0f, 2.0f, 1.0f}, {1.0f, 6.0f, 0.5f}, true, 1, 1000},
                          Case{"under the ground, falls onto the ball", {5.0f, -3.0f, 0.0f}, {0.0f, 0.1f, 0.0f}, true, 1, 1000},
                          Case{"under the ground, beside the ball: falls out of the world", {9.0f, -3.0f, 0.0f},
                           {0.2f, 0.0f, 0.1f}, false, 33, 48},
                          Case{"off the ground's edge", {590.0f, 30.0f, 0.0f}, {40.0f, 1.0f, 0.0f}, false, 1, 16}}) {
        // The ball is held while it is moved and the step takes up its place. The velocity comes
        // last, so nothing shifts the ball between placing it and the two walks, which must start
        // from the same state.
        body.SetKinematic(true);
        body.Object().transform.SetPosition(c.from);
        rig.Step();
        body.SetKinematic(false);
        body.SetVelocity(c.velocity);
        Scripts::Vehicle::TrajectoryPredictor predictor(body, 0.08f, 1000.0f, ground);
        predictor.calculate(Vec3(0.0f));
        const Walk expected = CastEverySegment(body, 0.08f, 1000, ground, predictor.velocity());
        // Checks the reference walk first. A row that does not do what its name says would make
        // the comparison pointless.
        ASSERT_EQ(expected.hit, c.lands) << c.name;
        // A walk that hits nothing still counts all 1000 segments, because the end point is
        // computed to the last one even after casting has stopped.
        EXPECT_EQ(predictor.stepsTaken(), expected.steps) << c.name;
        EXPECT_EQ(predictor.time(), expected.time) << c.name;
        EXPECT_EQ(predictor.distance(), expected.distance) << c.name;
        EXPECT_EQ(predictor.point(), expected.point) << c.name;
        EXPECT_EQ(predictor.velocity(), expected.velocity) << c.name;
        EXPECT_GE(predictor.segmentsCast(), c.leastCast) << c.name << ": past the ball's depth";
        EXPECT_LE(predictor.segmentsCast(), c.mostCast) << c.name;
        if (c.lands) {
            // A landing has to be found by a cast, so none may be skipped on the way to it.
            EXPECT_EQ(predictor.segmentsCast(), predictor.stepsTaken()) << c.name;
        }
    }
}

TEST_F(SettledBike, ANegativeLandingTimeGivesFiniteCorrections) {
    // Braked hard just above the ground (a drag force larger than the weight, upwards): the body
    // turns round inside the first segment and the overshoot correction takes the time below 0.
    auto& body = AddBall(rig, Vec3(5.0f, 0.05f, 0.0f));
    rig.Step();
    body.SetVelocity(Vec3(0.0f, -1.0f, 0.0f));
    auto& landing = *rig.bike->landing;
    // Points the bike's own predictor at the ball, because the two functions tested below read
    // their time from it. The contact offset belongs to the bike and is cleared for the same
    // reason.
    landing.body = &body;
    landing.ClearContactOffset();
    // Scaled by the mass, the force gives an acceleration of 30 whatever the ball weighs, about
    // three times gravity.
    landing.calculate(Vec3(0.0f, 30.0f * body.Mass(), 0.0f));
    ASSERT_LE(landing.time(), 0.0f);
    // A time of 0 or less is replaced by one time step, so the corrections below divide by
    // something positive.
    EXPECT_EQ(rig.bike->RemainingAirTime(), landing.timeStep);
    const engine::Transform& t = rig.root->transform;
    // No turn, a turn one way and a fast turn the other way, each with and without a limit.
    for (float c : {0.0f, 6.5f, -20.0f}) {
        const float x = rig.bike->GetAngularVelocityToTarget(c, t.Right(), engine::kUp, t.Forward());
        const float limited =
            rig.bike->GetAngularVelocityToTarget(c, t.Right(), engine::kUp, t.Forward(), 5.0f);
        EXPECT_TRUE(std::isfinite(x)) << c;
        EXPECT_TRUE(std::isfinite(limited)) << c;
    }
    // The bike gets its own body back before the fixture is torn down.
    landing.body = rig.body;
}

TEST_F(SettledBike, CrashLeavesTheBodyToThePhysicsAndRestoreHoldsTheWheelsOneStep) {
    // A gear and tricks other than the defaults, so that Restore has something to clear.
    rig.bike->State.CurrentGear = 4;
    rig.bike->tricksManager->Type = TrickType::MANUAL | TrickType::TRANSITION;
    rig.bike->Crash();
    EXPECT_FALSE(rig.bike->Enabled());
    EXPECT_FALSE(rig.bike->ShifterAnimator->Enabled());
    // Given after the crash, so a yaw still present one step later shows that the bike no longer
    // steers the body.
    rig.body->SetAngularVelocity(Vec3(0.0f, 3.0f, 0.0f));
    rig.Step();
    EXPECT_GT(rig.body->AngularVelocity().y, 1.0f) << "nothing damps the yaw any more";

    rig.bike->Restore();
    EXPECT_TRUE(rig.bike->Enabled());
    EXPECT_EQ(rig.bike->State.CurrentGear, 0);
    EXPECT_EQ(rig.bike->tricksManager->Type, TrickType::NONE);
    // The largest float holds the wheels against whatever motion is left. It may last one step
    // only; the next one must bring the torque back within the ordinary maximum.
    EXPECT_EQ(rig.bike->RearWheel->BrakeTorque(), std::numeric_limits<float>::max());
    EXPECT_EQ(rig.bike->FrontWheel->BrakeTorque(), std::numeric_limits<float>::max());
    rig.Step();
    EXPECT_LE(rig.bike->RearWheel->BrakeTorque(), rig.bike->Settings.Drive.MaxRearBrake);
    EXPECT_LE(rig.bike->FrontWheel->BrakeTorque(), rig.bike->Settings.Drive.MaxFrontBrake);
}

TEST_F(SettledBike, ParkedCrankTurnsSevenDegreesAFrameToTheFrontFoot) {
    auto* crank = rig.bike->GetCrank();
    // The rider standing on even ground puts the left foot down, so the crank parks with the left
    // pedal at the top (0 degrees); with the right foot down it would park at 180.
    const bool leftDown = rig.bike->RiderAnimator->GetBool("SeatedLeftRight");
    const float parked = leftDown ? 0.0f : 180.0f;
    // Off the parking angle first, then watch it come back.
    crank->GetTransform().SetLocalRotation(engine::AngleAxis(100.0f, engine::kRight));
    rig.Step();
    float previous = crank->Angle();
    // Twenty steps of 7 degrees cover 140, more than the 100 back to 0 or the 80 on to 180.
    for (int i = 0; i < 20; ++i) {
        rig.Step();
        // The shortest difference between the two angles. Plain subtraction would read a move
        // across 0 as nearly 360.
        const float step = std::fabs(engine::DeltaAngle(previous, crank->Angle()));
        EXPECT_LE(step, 7.0f + 1e-3f);
        previous = crank->Angle();
    }
    EXPECT_NEAR(std::fabs(engine::DeltaAngle(crank->Angle(), parked)), 0.0f, 1e-2f);
    EXPECT_EQ(crank->Rpm(), 0.0f);
}

TEST_F(SettledBike, WheelLockHoldsTheRearAndMovesOnlyItsLever) {
    // The lock's double tap: press, release, press again and hold.
    auto button = [&](bool down) {
        // The value enters at the device with a time stamp, so the binding and its double-tap rule
        // take part as they do in play.
        rig.input->QueueValue("<Gamepad>/buttonEast", engine::InputValue::Float(down ? 1.0f : 0.0f),
                              rig.input->ClockTime());
    };
    button(true);
    // The steps between the edges let each press and release be seen separately.
    rig.Step(2);
    button(false);
    rig.Step(2);
    button(true);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.provider->IsWheelLocked; }, 1.0f));
    rig.Step();
    // The lock puts 10000 in place of the rear brake input and leaves the front alone.
    EXPECT_EQ(rig.bike->RearBrakeInput(), 10000.0f);
    EXPECT_EQ(rig.bike->FrontBrakeInput(), 0.0f);
    // The lever share eases towards its goal, so it gets a second to reach 1.
    rig.Run(1.0f);
    EXPECT_EQ(rig.bike->State.RearBrakePerc, 1.0f);
    EXPECT_EQ(rig.bike->State.FrontBrakePerc, 0.0f);
    const auto* rear = rig.runtime.Scenes().FindWithTag("RightBrakeLever");
    // 25 degrees back from 0 is 335 as an Euler angle. The shortest difference treats -25 and 335
    // as the same.
    EXPECT_NEAR(engine::DeltaAngle(rear->transform.LocalEulerAngles().y, 0.0f - 25.0f + 360.0f), 0.0f, 0.5f)
        << "swung through its full travel";
    button(false);
    rig.Step(2);
    EXPECT_FALSE(rig.provider->IsWheelLocked);
    // The large input must go with the lock and not linger as an ordinary brake value.
    EXPECT_LT(rig.bike->RearBrakeInput(), rig.bike->Settings.Drive.MaxRearBrake);
}

TEST_F(SettledBike, CoastingAt45CrankRpmAsksForNoShift) {
    rig.Pedal(1.0f);
    // The crank has to be above 45 before the pedal is released; otherwise the checks below would
    // say nothing about coasting.
    ASSERT_TRUE(rig.RunUntil([&] { return std::fabs(rig.bike->FixedGearCrankRpm()) > 45.0f; }, 10.0f));
    rig.Pedal(0.0f);
    rig.Step(2);
    EXPECT_FALSE(rig.bike->CanShiftUp());
    EXPECT_FALSE(rig.bike->CanShiftDown());
    // The animator flags are checked as well, so the shifter does not play a shift that the bike
    // never asked for.
    EXPECT_FALSE(rig.bike->ShifterAnimator->GetBool("Up"));
    EXPECT_FALSE(rig.bike->ShifterAnimator->GetBool("Down"));
}

}  // namespace

namespace {

TEST_F(SettledBike, PrecessionAxisLeansThreeQuartersFromUpToTheSideOfTheSigns) {
    struct Case {
        float flip, spin, towardsRight;
    };
    // The side depends on the product of the signs: equal signs lean to the right, opposite ones
    // to the left.
    for (const Case& c : {Case{1.0f, 1.0f, 1.0f}, Case{-1.0f, -1.0f, 1.0f}, Case{-1.0f, 1.0f, -1.0f},
                          Case{1.0f, -1.0f, -1.0f}}) {
        rig.bike->State.flipPreload.value = c.flip;
        rig.bike->State.spinPreload.value = c.spin;
        const Vec3 axis = rig.bike->GetPrecessionAxis(engine::kUp, engine::kRight);
        EXPECT_NEAR(engine::Magnitude(axis), 1.0f, 1e-5f);
        // Three quarters of the 90 degrees between up and right.
        EXPECT_NEAR(engine::Angle(engine::kUp, axis), 67.5f, 0.01f);
        // Multiplying by the expected side makes one comparison serve both directions.
        EXPECT_GT(axis.x * c.towardsRight, 0.0f) << c.flip << " " << c.spin;
    }
}

TEST(CrankTests, MeasuresTheSpeedItIsTurnedAt) {
    engine::Runtime runtime(0.02);
    engine::Scene& scene = runtime.Scenes().CreateScene("Crank");
    engine::SceneObject& frame = scene.CreateObject("Frame");
    auto& crank = frame.CreateChild("Crank").AddComponent<Scripts::Vehicle::Crank>();
    // Lets the new component go through a frame before it is turned.
    runtime.Frame(0.02);
    for (int i = 0; i < 10; ++i) {
        // 180 degrees a second are 3.6 degrees in a frame of 0.02 seconds, so ten frames add up to
        // 36.
        crank.RotateToRpm(0.5f * 60.0f);  // half pedal at 60 rpm: 180 degrees a second
        runtime.Frame(0.02);
    }
    // The speed is asked of the crank after the turning, and half of 60 has to come back.
    EXPECT_NEAR(crank.Rpm(), 30.0f, 0.01f);
    // 36 degrees turned about x (the crank's up tipping forward) reads as 36.
    EXPECT_NEAR(crank.Angle(), 36.0f, 0.01f);
}

}  // namespace
