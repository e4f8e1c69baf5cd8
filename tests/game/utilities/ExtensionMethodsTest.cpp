/*
 * Checks the vector, rotation, audio and routine helpers against answers worked out by hand, then
 * the axes of a stored pose. Most tests run a table of rows through one static function, so a new
 * edge case is one more row. Rotations go through ExpectSameRotation, which ignores the sign of a
 * quaternion, while floats get a tolerance wide enough for rounding. The routine test is the one
 * that needs a live runtime, because it has to see whether a coroutine still advances from frame
 * to frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/utilities/ExtensionMethods.h"
#include "game/utilities/TransformState.h"

using namespace Scripts::Utilities;
using namespace engine;

namespace {

// Two quaternions name the same orientation when |dot| is 1.
void ExpectSameRotation(const Quat& a, const Quat& b, float tolerance = 1e-5f) {
    // The absolute value lets q and -q pass as equal, since both turn a vector the same way. A
    // zero quaternion gives 0 here and fails, so a degenerate result cannot slip through.
    EXPECT_NEAR(std::abs(Dot(a, b)), 1.0f, tolerance) << "a = (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                                      << "), b = (" << b.x << ", " << b.y << ", " << b.z << ", "
                                                      << b.w << ")";
}

TEST(DecomposeTwist, KeepsOnlyTheTurnAboutTheAxis) {
    struct Case {
        Quat q;
        Vec3 axis;
        Quat twist;
    };
    const Quat yaw = AngleAxis(40.0f, kUp);
    const Quat pitch = AngleAxis(25.0f, kRight);
    const Case cases[] = {
        {pitch, kUp, Identity()},                  // about a perpendicular axis: no twist
        {yaw, kUp, yaw},                           // about the axis itself: all of it
        {yaw, kUp * 3.0f, yaw},                    // the axis need not be unit length
        {yaw * pitch, kUp, yaw},                   // pitched, then yawed: the yaw is the twist
        {Identity(), kForward, Identity()},        // no vector part
        {AngleAxis(-70.0f, kForward), kForward, AngleAxis(-70.0f, kForward)},
        {yaw, Vec3(0.0f), Identity()},             // no axis
    };
    // The zero axis and the perpendicular turn leave nothing to normalize, and both must come back
    // as the identity rather than as NaN.
    for (const Case& c : cases) ExpectSameRotation(ExtensionMethods::DecomposeTwist(c.q, c.axis), c.twist);
}

TEST(PlaneIntersection, HitsOnlyRaysRunningAgainstTheNormal) {
    struct Case {
        Vec3 direction, start;
        Vec3 expected;
    };
    const Vec3 normal = kUp, origin(0, 1, 0);
    // In the second row the start is 4 above the plane and the ray moves 1 sideways for each 1
    // down, so it lands at x = 4. In the third the plane is 6 above the start and the direction is
    // -2, so the ray parameter is -3 and is accepted. The zero vector stands for no hit.
    const Case cases[] = {
        {Vec3(0, -1, 0), Vec3(0, 5, 0), Vec3(0, 1, 0)},
        {Vec3(1, -1, 0), Vec3(0, 5, 0), Vec3(4, 1, 0)},
        {Vec3(0, -2, 0), Vec3(0, -5, 0), Vec3(0, 1, 0)},  // plane behind the start: the point behind it
        {Vec3(1, 0, 0), Vec3(0, 5, 0), Vec3(0.0f)},       // parallel
        {Vec3(0, 1, 0), Vec3(0, -5, 0), Vec3(0.0f)},      // same way as the normal
    };
    for (const Case& c : cases) {
        Vec3 hit = ExtensionMethods::PlaneIntersection(c.direction, c.start, normal, origin);
        EXPECT_NEAR(Distance(hit, c.expected), 0.0f, 1e-5f) << "direction " << c.direction.x << "," << c.direction.y;
    }
}

TEST(AngularVelocity, FromTwoOrientations) {
    EXPECT_EQ(ExtensionMethods::AngularVelocity(AngleAxis(30, kRight), AngleAxis(30, kRight), 0.02f), Vec3(0.0f));
    // 90 degrees is pi/2 radians, and over 0.5 seconds that makes pi radians per second about y.
    Vec3 w = ExtensionMethods::AngularVelocity(AngleAxis(90, kUp), Identity(), 0.5f);
    EXPECT_NEAR(w.x, 0.0f, 1e-5f);
    EXPECT_NEAR(w.y, kPi, 1e-4f);
    EXPECT_NEAR(w.z, 0.0f, 1e-5f);
    // World space: the turn is measured after the previous orientation.
    Quat previous = AngleAxis(90, kUp);
    // The roll is multiplied on the left, so it turns about the world's z. Measured in the frame
    // of the previous orientation, which is yawed by 90 degrees, the same turn would show up on x
    // instead.
    Vec3 roll = ExtensionMethods::AngularVelocity(AngleAxis(10, kForward) * previous, previous, 0.1f);
    EXPECT_NEAR(roll.z, 10.0f * kDeg2Rad / 0.1f, 1e-4f);
    EXPECT_NEAR(roll.y, 0.0f, 1e-5f);
}

TEST(AngularVelocity, OppositeSignsAreNotTheSameQuaternion) {
    // previous and -actual differ by a turn of 1 degree; the signed test reads it the long way round.
    const Quat previous = AngleAxis(20, kUp);
    const Quat actual = AngleAxis(21, kUp);
    // The constructor takes w first. Negating all four parts keeps the orientation but makes the
    // dot product with previous negative, so the angle comes out as 360 - 1 = 359 degrees.
    const Quat flipped(-actual.w, -actual.x, -actual.y, -actual.z);
    Vec3 w = ExtensionMethods::AngularVelocity(flipped, previous, 1.0f);
    EXPECT_NEAR(Magnitude(w), 359.0f * kDeg2Rad, 1e-3f);
}

TEST(Velocity, FiniteDifferenceWithATolerance) {
    // A gap of a millionth counts as standing still. Divided by the step it would have been 5e-5.
    EXPECT_EQ(ExtensionMethods::Velocity(Vec3(1e-6f, 0, 0), Vec3(0.0f), 0.02f), Vec3(0.0f));
    EXPECT_EQ(ExtensionMethods::Velocity(Vec3(1, 2, 3), Vec3(0.0f), 0.5f), Vec3(2, 4, 6));
}

TEST(NormalizedVolume, ToAndFromDecibels) {
    struct Case {
        float normalized, decibels;
    };
    // The rule is 20 * log10(v), so 0.1 gives -20. The floor of -80 is reached at 0.0001 and also
    // takes zero and negative input, which have no logarithm. Input above 1 is held at 0 dB.
    const Case toDb[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {0.0f, -80.0f}, {-1.0f, -80.0f}, {0.0001f, -80.0f},
                         {2.0f, 0.0f}, {0.1f, -20.0f}};
    for (const Case& c : toDb) {
        EXPECT_NEAR(ExtensionMethods::NormalizedVolumeToDecibels(c.normalized), c.decibels, 1e-3f) << c.normalized;
    }
    // The way back is 10^(dB / 20), capped at 1, so +6 dB does not give 2. The floor of -80
    // returns 0.0001 and not 0, so silence does not survive a round trip exactly.
    const Case fromDb[] = {{0.0001f, -80.0f}, {1.0f, 6.0f}, {1.0f, 0.0f}, {0.5f, -6.0206f}, {0.1f, -20.0f}};
    for (const Case& c : fromDb) {
        EXPECT_NEAR(ExtensionMethods::DecibelsToNormalizedVolume(c.decibels), c.normalized, 1e-5f) << c.decibels;
    }
}

TEST(GetDiagonal, OfARectangle) {
    // The sides 3 and 4 give 5; the position 10, 20 plays no part.
    EXPECT_FLOAT_EQ(ExtensionMethods::GetDiagonal(Rect{10, 20, 3, 4}), 5.0f);
    EXPECT_EQ(ExtensionMethods::GetDiagonal(Rect{}), 0.0f);
}

TEST(Clamp, EachComponentInPlace) {
    struct Case {
        Vec2 in, out;
    };
    const Case cases[] = {{{0.5f, -0.5f}, {0.5f, -0.5f}}, {{2, -3}, {1, -1}}, {{-2, 7}, {-1, 1}}};
    for (const Case& c : cases) {
        // Clamp writes through its argument, so each row is copied before the call.
        Vec2 v = c.in;
        ExtensionMethods::Clamp(v, -1.0f, 1.0f);
        EXPECT_EQ(v, c.out);
    }
}

class Host : public Component {};

// The routine keeps a reference to the counter, which therefore has to outlive it. It counts
// before it waits, so each resumption adds exactly one.
Routine Forever(int& ticks) {
    while (true) {
        ++ticks;
        co_await NextFrame{};
    }
}

TEST(StopRoutineIfRunning, StopsASetHandleAndIgnoresAnEmptyOne) {
    Runtime runtime;
    Host& host = runtime.Scenes().CreateScene("S").CreateObject("h").AddComponent<Host>();
    int ticks = 0;
    RoutineHandle handle = host.StartRoutine(Forever(ticks));
    ExtensionMethods::StopRoutineIfRunning(host, RoutineHandle{});
    runtime.Frame(0.02);
    // Already 2 after a single frame: one count comes from the run up to the first co_await, the
    // other from being resumed.
    EXPECT_EQ(ticks, 2);
    ExtensionMethods::StopRoutineIfRunning(host, handle);
    EXPECT_FALSE(host.IsRoutineRunning(handle));
    EXPECT_TRUE(static_cast<bool>(handle));  // the caller's handle is left as it was
    runtime.Frame(0.02);
    EXPECT_EQ(ticks, 2);
    ExtensionMethods::StopRoutineIfRunning(host, handle);  // already stopped: harmless
}

TEST(TransformState, AxesFollowTheRotation) {
    Vector3D::TransformState none;
    EXPECT_EQ(none.Rotation, Identity());
    EXPECT_EQ(none.Position, Vec3(0.0f));
    EXPECT_EQ(none.Forward(), kForward);

    // A positive quarter turn about y takes forward to right and right to back.
    Vector3D::TransformState turned(AngleAxis(90, kUp), Vec3(1, 2, 3));
    EXPECT_NEAR(Distance(turned.Forward(), kRight), 0.0f, 1e-6f);
    EXPECT_NEAR(Distance(turned.Right(), -kForward), 0.0f, 1e-6f);
    EXPECT_NEAR(Distance(turned.Up(), kUp), 0.0f, 1e-6f);
    EXPECT_EQ(turned.Position, Vec3(1, 2, 3));

    // Each one-argument constructor fills the half it is not given with the identity or with zero.
    EXPECT_EQ(Vector3D::TransformState(Vec3(4, 5, 6)).Rotation, Identity());
    EXPECT_EQ(Vector3D::TransformState(AngleAxis(10, kRight)).Position, Vec3(0.0f));
}

}  // namespace
