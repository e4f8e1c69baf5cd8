/*
 * Pins down the sign conventions, cutoffs and ranges of the engine's vector, quaternion and scalar
 * functions with small hand-worked inputs. Rotations are judged by where they send a basis vector
 * or by the angle to an expected rotation, mostly not by raw components. The tests share no state,
 * so they can run in any order.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// A tolerance of 0 asks for an exact match, though -0 still passes as 0. Failures are reported at
// the lines in here, not at the caller's.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Math, HandednessRightCrossUpIsForward) {
    ExpectVec(Cross(kRight, kUp), kForward, 0.0f);
    // A positive turn about up takes forward to right; about right, forward to down.
    ExpectVec(AngleAxis(90, kUp) * kForward, kRight);
    ExpectVec(AngleAxis(90, kRight) * kForward, -kUp);
}

TEST(Math, NormalizeBelowThresholdGivesZero) {
    // The cutoff is on length: 1e-5 still counts as zero, while 2e-5 scales up to a full unit
    // vector.
    ExpectVec(Normalized(Vec3(1e-5f, 0, 0)), Vec3(0), 0.0f);
    ExpectVec(Normalized(Vec3(0, 0, 0)), Vec3(0), 0.0f);
    ExpectVec(Normalized(Vec3(2e-5f, 0, 0)), Vec3(1, 0, 0));
    ExpectVec(Normalized(Vec3(3, 0, 4)), Vec3(0.6f, 0, 0.8f));
}

TEST(Math, ProjectOnPlaneWithTinyNormalLeavesVector) {
    Vec3 v(1, 2, 3);
    // The smallest positive float squared underflows to 0, below the threshold: unchanged.
    ExpectVec(ProjectOnPlane(v, Vec3(kEpsilon, 0, 0)), v, 0.0f);
    ExpectVec(ProjectOnPlane(v, Vec3(0)), v, 0.0f);
    ExpectVec(ProjectOnPlane(v, kUp), Vec3(1, 0, 3));
    // The normal need not have unit length: v.n is 10 and n.n is 25, so n * 10/25 = (0, 2, 0) is
    // taken away.
    ExpectVec(ProjectOnPlane(v, Vec3(0, 5, 0)), Vec3(1, 0, 3));
    // Denormals must survive: a normal of length 1e-20 has a squared length of 1e-40, a denormal
    // above the threshold, so the projection still happens.
    ExpectVec(ProjectOnPlane(v, Vec3(0, 1e-20f, 0)), Vec3(1, 0, 3), 1e-4f);
}

TEST(Math, SignedAngle) {
    struct Case {
        Vec3 a, b, axis;
        float expected;
    };
    // Swapping the two vectors flips the sign. For opposite vectors the cross product is zero and
    // gives no side, and the result must then be +180.
    const Case cases[] = {
        {kForward, kRight, kUp, 90},
        {kRight, kForward, kUp, -90},
        {kForward, kForward, kUp, 0},
        {kForward, -kForward, kUp, 180},
        {Vec3(0), kRight, kUp, 0},          // no length: 0
        {Vec3(1e-8f, 0, 0), kRight, kUp, 0},  // |a||b| < 1e-15
    };
    for (const Case& c : cases) EXPECT_NEAR(SignedAngle(c.a, c.b, c.axis), c.expected, 1e-3f);
}

TEST(Math, LookRotation) {
    EXPECT_EQ(LookRotation(Vec3(0)), Identity());
    ExpectVec(LookRotation(kRight) * kForward, kRight);
    ExpectVec(LookRotation(kRight) * kUp, kUp);
    // Looking straight up still gives a valid rotation whose forward is up.
    ExpectVec(LookRotation(kUp) * kForward, kUp);
    // The direction need not be unit length. Right staying level shows that the turn adds no roll.
    Quat q = LookRotation(Vec3(1, 1, 1), kUp);
    ExpectVec(q * kForward, Normalized(Vec3(1, 1, 1)));
    EXPECT_NEAR(Dot(q * kRight, kUp), 0.0f, 1e-6f);
}

TEST(Math, FromToRotation) {
    ExpectVec(FromToRotation(kForward, kRight) * kForward, kRight);
    // Opposite vectors fix no single turning axis, so only the place where forward lands is
    // checked.
    ExpectVec(FromToRotation(kForward, -kForward) * kForward, -kForward);
    EXPECT_NEAR(Angle(FromToRotation(kUp, Vec3(0, 1, 1)), Identity()), 45.0f, 1e-3f);
}

TEST(Math, EulerOrderZThenXThenY) {
    // Quaternion products apply from right to left: 45 about forward, then 30 about right, then 60
    // about up.
    Quat q = Euler(30, 60, 45);
    Quat expected = AngleAxis(60, kUp) * AngleAxis(30, kRight) * AngleAxis(45, kForward);
    EXPECT_NEAR(Angle(q, expected), 0.0f, 1e-3f);
    ExpectVec(EulerAngles(q), Vec3(30, 60, 45), 1e-3f);
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    ExpectVec(EulerAngles(Euler(-10, -20, -30)), Vec3(350, 340, 330), 1e-3f);
    ExpectVec(EulerAngles(Identity()), Vec3(0), 0.0f);
    // The upper bound is open: rounding near a full turn must not give 360 itself.
    Vec3 e = EulerAngles(Euler(0, 359.9f, 0));
    EXPECT_GE(e.y, 0.0f);
    EXPECT_LT(e.y, 360.0f);
}

TEST(Math, SlerpVectorTurnsDirectionAndLerpsLength) {
    // Length goes 2 to 4, so 3 halfway; a straight lerp would give (1, 0, 2), about 2.24 long.
    Vec3 mid = SlerpVector(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.5f);
    EXPECT_NEAR(Magnitude(mid), 3.0f, 1e-5f);
    EXPECT_NEAR(Angle(mid, kRight), 45.0f, 1e-3f);
    ExpectVec(SlerpVector(Vec3(2, 0, 0), Vec3(0, 0, 4), 1.0f), Vec3(0, 0, 4));
    ExpectVec(SlerpVector(Vec3(2, 0, 0), Vec3(0, 0, 4), 2.0f), Vec3(0, 0, 4));  // clamped
}

TEST(Math, QuaternionSlerpAndRotateTowards) {
    Quat a = Identity(), b = AngleAxis(90, kUp);
    EXPECT_NEAR(Angle(Slerp(a, b, 0.5f), AngleAxis(45, kUp)), 0.0f, 1e-3f);
    EXPECT_NEAR(Angle(Slerp(a, b, 1.5f), b), 0.0f, 1e-3f);
    EXPECT_NEAR(Angle(RotateTowards(a, b, 30), AngleAxis(30, kUp)), 0.0f, 1e-3f);
    // The shorter arc is taken even when the signs differ.
    EXPECT_NEAR(Angle(Slerp(a, -b, 0.5f), AngleAxis(45, kUp)), 0.0f, 1e-3f);
}

TEST(Math, ScalarHelpers) {
    // An empty range would divide by zero, so it gives 0.
    EXPECT_EQ(InverseLerp(2, 2, 5), 0.0f);
    EXPECT_EQ(InverseLerp(0, 10, 5), 0.5f);
    // 10 - 350 is -340; a full turn added gives the short way round, 20.
    EXPECT_EQ(DeltaAngle(350, 10), 20.0f);
    EXPECT_EQ(DeltaAngle(10, 350), -20.0f);
    EXPECT_EQ(MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ(Sign(0.0f), 1.0f);
}

}  // namespace
