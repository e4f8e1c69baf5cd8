/*
 * Checks one time step of tyre contact against closed-form mechanics, so expected values come from
 * momentum balances and not from recorded output. Most cases build a slip-free wheel with Rolling,
 * change the few inputs that matter, call SolveTyreContact once, and compare the returned
 * impulses, spin, slips and flags. Expected body velocities are worked out here from the impulse,
 * as the old velocity plus impulse / kMass. The slip curve, the contact body and the free-spin
 * integrator are also tested on their own.
 */
#include "engine/vehicle/TyreSolver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/vehicle/ContactBody.h"
#include "engine/vehicle/SlipCurve.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr float kMass = 80.0f;
constexpr float kRadius = 0.36f;
constexpr float kInertia = 0.13f;

// A wheel carrying half of an 80 kg body on flat ground, rolling at `speed`.
TyreContactInput Rolling(float speed) {
    TyreContactInput in;
    in.dt = kDt;
    // This is an impulse in N·s, not a force: 80 · 9.81 · 0.5 · 0.02 = 7.848. Tests weigh the
    // impulse a case needs against this figure to tell gripping from sliding.
    in.normalImpulse = kMass * 9.81f * 0.5f * kDt;
    in.forwardVelocity = speed;
    in.sideVelocity = 0.0f;
    // Both directions use the whole 80 kg although the wheel carries half the weight, so the
    // impulse that cancels a velocity v is 80·v.
    in.forwardInverseMass = 1.0f / kMass;
    in.sideInverseMass = 1.0f / kMass;
    in.radius = kRadius;
    in.inertia = kInertia;
    // Matching the spin to the ground speed means zero slip at the start; a test that wants slip
    // must change the spin or a velocity after this call.
    in.spin = speed / kRadius;
    return in;
}

}  // namespace

TEST(SlipCurve, FallsFromPeakToSlideAndHolds) {
    SlipCurve curve{1.0f, 0.6f, 0.5f};
    struct Case {
        float slip, grip, normalized;
    };
    // Grip falls in a straight line: slip 0.25 is halfway to 0.5, giving 1 − 0.5 · (1 − 0.6) =
    // 0.8. The sign of the slip must not matter, and past 0.5 both results stay constant.
    for (Case c : {Case{0.0f, 1.0f, 0.0f}, Case{0.25f, 0.8f, 0.5f}, Case{-0.25f, 0.8f, 0.5f}, Case{0.5f, 0.6f, 1.0f},
                   Case{3.0f, 0.6f, 1.0f}}) {
        EXPECT_NEAR(curve.Evaluate(c.slip), c.grip, 1e-6f) << "slip " << c.slip;
        EXPECT_NEAR(curve.Normalize(c.slip), c.normalized, 1e-6f) << "slip " << c.slip;
    }
}

TEST(ContactBody, ImpulseChangesPointVelocityByItsInverseMass) {
    ContactBody body;
    body.inverseMass = 1.0f / 50.0f;
    // Clear the matrix first, since only the diagonal is filled below. Three unequal entries make
    // a mixed-up axis change the result.
    body.inverseInertiaWorld = Mat3(0.0f);
    body.inverseInertiaWorld[0][0] = 1.0f / 4.0f;
    body.inverseInertiaWorld[1][1] = 1.0f / 6.0f;
    body.inverseInertiaWorld[2][2] = 1.0f / 3.0f;
    body.centerOfMass = Vec3(0.0f, 0.5f, 0.0f);
    body.velocity = Vec3(1.0f, 0.0f, 2.0f);
    body.angularVelocity = Vec3(0.1f, -0.2f, 0.3f);
    // Relative to the centre of mass the arm is (0.3, −0.7, 0.6), which is not parallel to the
    // direction, so the impulse also turns the body.
    const Vec3 point(0.3f, -0.2f, 0.6f);
    const Vec3 direction = Normalized(Vec3(0.2f, 0.1f, 1.0f));
    float before = Dot(body.PointVelocity(point), direction);
    float inverse = body.InverseMassAt(point, direction);
    body.ApplyImpulse(direction * 10.0f, point);
    EXPECT_NEAR(Dot(body.PointVelocity(point), direction) - before, 10.0f * inverse, 1e-5f);
    EXPECT_GT(inverse, body.inverseMass);  // the lever arm makes the point lighter than the body
}

TEST(TyreSolver, FreeRollingNeedsNoForce) {
    TyreContactResult out = SolveTyreContact(Rolling(5.0f));
    EXPECT_NEAR(out.forwardImpulse, 0.0f, 1e-5f);
    EXPECT_NEAR(out.sideImpulse, 0.0f, 1e-6f);
    EXPECT_NEAR(out.spin, 5.0f / kRadius, 1e-4f);
    EXPECT_FALSE(out.sliding);
    EXPECT_FALSE(out.locked);
    EXPECT_EQ(out.forwardSlip, 0.0f);
}

// A torque on a gripping wheel accelerates the body by a = T r / (I + M r²): the torque drives the
// body through the tyre and the wheel's own spin takes its share.
TEST(TyreSolver, DriveTorqueAcceleratesBodyAndWheelTogether) {
    // At 50 N·m the acceleration is 18 / 10.498 ≈ 1.71 m/s², an impulse of about 2.74 N·s, well
    // below the 7.848 normal impulse. The negative torque covers driving backwards.
    for (float torque : {10.0f, 50.0f, -30.0f}) {
        TyreContactInput in = Rolling(3.0f);
        in.driveTorque = torque;
        TyreContactResult out = SolveTyreContact(in);
        float acceleration = out.forwardImpulse / kMass / kDt;
        EXPECT_NEAR(acceleration, torque * kRadius / (kInertia + kMass * kRadius * kRadius), 1e-3f) << torque;
        float speedAfter = in.forwardVelocity + out.forwardImpulse / kMass;
        EXPECT_NEAR(out.spin * kRadius, speedAfter, 1e-4f) << "rolls without slip";
        EXPECT_FALSE(out.sliding);
    }
}

TEST(TyreSolver, BrakeThatCanHoldLocksTheWheelAndStopsThePatch) {
    // Parked on 15 degrees: gravity would add g sin 15° dt along the slope over this step.
    TyreContactInput in = Rolling(0.0f);
    // About 0.051 m/s, so stopping the patch takes roughly 4.06 N·s. That is below the normal
    // impulse, and at the 0.36 m radius it loads the brake with only 1.5 N·m·s of its 20.
    in.forwardVelocity = 9.81f * std::sin(15.0f * kDeg2Rad) * kDt;
    in.holdTorque = 1000.0f;
    TyreContactResult out = SolveTyreContact(in);
    EXPECT_TRUE(out.locked);
    EXPECT_FALSE(out.sliding);
    EXPECT_EQ(out.spin, 0.0f);
    EXPECT_NEAR(in.forwardVelocity + out.forwardImpulse / kMass, 0.0f, 1e-6f);
}

TEST(TyreSolver, WeakBrakeSlowsBodyAndWheelWithoutLocking) {
    TyreContactInput in = Rolling(5.0f);
    // The brake can give 20 · 0.02 = 0.4 N·m·s, while the wheel alone holds 0.13 · 13.9 ≈ 1.8, so
    // it cannot stop within the step.
    in.holdTorque = 20.0f;
    TyreContactResult out = SolveTyreContact(in);
    EXPECT_FALSE(out.locked);
    EXPECT_FALSE(out.sliding);
    float acceleration = out.forwardImpulse / kMass / kDt;
    EXPECT_NEAR(acceleration, -20.0f * kRadius / (kInertia + kMass * kRadius * kRadius), 1e-3f);
    EXPECT_GT(out.spin, 0.0f);
}

TEST(TyreSolver, LockedWheelAtSpeedSkidsWithSlidingGrip) {
    TyreContactInput in = Rolling(8.0f);
    // Start already locked, so the whole 8 m/s is slip; cancelling it would take 640 N·s against a
    // 7.848 normal impulse.
    in.spin = 0.0f;
    in.holdTorque = 5000.0f;
    in.forward = SlipCurve{1.0f, 0.7f, 0.5f};
    TyreContactResult out = SolveTyreContact(in);
    EXPECT_TRUE(out.sliding);
    EXPECT_TRUE(out.locked);
    EXPECT_EQ(out.spin, 0.0f);
    // The patch keeps sliding at nearly 8 m/s, far past slideSlip: sliding grip.
    EXPECT_NEAR(out.forwardImpulse, -0.7f * in.normalImpulse, 1e-4f);
    // Slip is relative to the ground speed, so a stopped wheel moving forwards reads −1 whatever
    // that speed is.
    EXPECT_NEAR(out.forwardSlip, -1.0f, 1e-6f);
}

TEST(TyreSolver, SideVelocityIsCancelledWhileTheTyreGrips) {
    TyreContactInput in = Rolling(4.0f);
    // Cancelling this needs 0.05 · 80 = 4 N·s, within grip; the 3 m/s of the next test needs 240
    // and must slide.
    in.sideVelocity = 0.05f;
    TyreContactResult out = SolveTyreContact(in);
    EXPECT_FALSE(out.sliding);
    EXPECT_NEAR(in.sideVelocity + out.sideImpulse / kMass, 0.0f, 1e-6f);
    EXPECT_EQ(out.sideSlip, 0.0f);
}

TEST(TyreSolver, SideSlideReportsSlipInTheDirectionOfMotion) {
    TyreContactInput in = Rolling(4.0f);
    in.sideVelocity = 3.0f;
    TyreContactResult out = SolveTyreContact(in);
    EXPECT_TRUE(out.sliding);
    EXPECT_LT(out.sideImpulse, 0.0f);
    EXPECT_GT(out.sideSlip, 0.0f);
    EXPECT_LE(std::fabs(out.sideImpulse), in.side.peakGrip * in.normalImpulse + 1e-6f);
}

// The tyre's grip is shared between the two directions: asking 70 % of the peak in each is within
// the ellipse (0.7² + 0.7² < 1), 80 % in each is not.
TEST(TyreSolver, CombinedForcesShareOneFrictionEllipse) {
    struct Case {
        float share;
        bool slides;
    };
    for (Case c : {Case{0.7f, false}, Case{0.8f, true}}) {
        TyreContactInput in = Rolling(0.0f);
        in.spin = 0.0f;
        in.holdTorque = 1e6f;  // locked: forward impulse needed is −v·M
        float peak = in.normalImpulse;
        // Dividing by the mass turns the wanted impulse into the velocity that demands it: a share
        // of 0.7 asks for 5.49 N·s, or 0.069 m/s.
        in.forwardVelocity = c.share * peak / kMass;
        in.sideVelocity = c.share * peak / kMass;
        TyreContactResult out = SolveTyreContact(in);
        EXPECT_EQ(out.sliding, c.slides) << c.share;
    }
}

TEST(TyreSolver, GripFactorScalesTheForceAvailable) {
    for (float factor : {1.0f, 0.6f, 0.45f}) {
        TyreContactInput in = Rolling(6.0f);
        in.sideVelocity = 6.0f;
        in.gripFactor = factor;
        TyreContactResult out = SolveTyreContact(in);
        EXPECT_TRUE(out.sliding);
        float magnitude = std::hypot(out.forwardImpulse, out.sideImpulse);
        // The two impulses are bounded together, as a vector: from sliding grip up to a peak of 1,
        // both scaled by the factor. The tolerances are relative, so they shrink with it.
        EXPECT_LE(magnitude, factor * in.normalImpulse * 1.0001f) << factor;
        EXPECT_GE(magnitude, factor * in.normalImpulse * in.side.slideGrip * 0.999f) << factor;
    }
}

TEST(TyreSolver, UnloadedTyreGivesNothingAndTheWheelSpinsFree) {
    TyreContactInput in = Rolling(2.0f);
    in.normalImpulse = 0.0f;
    in.driveTorque = 13.0f;
    TyreContactResult out = SolveTyreContact(in);
    EXPECT_EQ(out.forwardImpulse, 0.0f);
    EXPECT_EQ(out.sideImpulse, 0.0f);
    // With no contact the drive torque goes only into the wheel: 13 · 0.02 / 0.13 adds 2 rad/s.
    EXPECT_NEAR(out.spin, in.spin + 13.0f * kDt / kInertia, 1e-4f);
}

TEST(TyreSolver, HoldTorqueNeverReversesAFreeWheel) {
    struct Case {
        float spin, drive, hold, expected;
    };
    // hold impulse 0.13·1 rad/s = 0.13 N·m·s stops spins up to 1 rad/s in one step at 6.5 N·m.
    for (Case c : {Case{10.0f, 0.0f, 0.0f, 10.0f}, Case{1.0f, 0.0f, 6.5f, 0.0f}, Case{-1.0f, 0.0f, 6.5f, 0.0f},
                   Case{10.0f, 0.0f, 6.5f, 9.0f}, Case{0.0f, 13.0f, 0.0f, 2.0f}, Case{0.0f, 13.0f, 100.0f, 0.0f}}) {
        EXPECT_NEAR(IntegrateFreeSpin(c.spin, kInertia, c.drive, c.hold, kDt), c.expected, 1e-4f)
            << c.spin << " " << c.drive << " " << c.hold;
    }
}
