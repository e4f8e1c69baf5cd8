#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/utilities/FloatSmoothDamper.h"
#include "game/utilities/Vector3SmoothDamper.h"

using namespace Scripts::Utilities::Damping;
using engine::Vec3;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FloatSmoothDamper, ZeroStepLeavesValueAndVelocityAlone) {
    FloatSmoothDamper d(0.3f, kInf, 0.02f);
    d.CurrentVelocity = 2.0f;
    EXPECT_EQ(d.Get(1.0f, 3.0f, 0.0f), 1.0f);
    EXPECT_EQ(d.CurrentVelocity, 2.0f);
}

TEST(FloatSmoothDamper, ZeroStepOnTheTargetStopsTheSpring) {
    // Both sides of the overshoot test are false, so the guard fires.
    FloatSmoothDamper d(0.3f, kInf, 0.02f);
    d.CurrentVelocity = 2.0f;
    EXPECT_EQ(d.Get(3.0f, 3.0f, 0.0f), 3.0f);
    EXPECT_EQ(d.CurrentVelocity, 0.0f);
}

TEST(FloatSmoothDamper, StepThatWouldPassTheTargetLandsOnIt) {
    FloatSmoothDamper d(0.3f, kInf, 0.1f);
    d.CurrentVelocity = 100.0f;  // rushing towards the target
    EXPECT_EQ(d.Get(0.0f, 1.0f), 1.0f);
    EXPECT_EQ(d.CurrentVelocity, 0.0f);
    // The same from above.
    d.CurrentVelocity = -100.0f;
    EXPECT_EQ(d.Get(2.0f, 1.0f), 1.0f);
    EXPECT_EQ(d.CurrentVelocity, 0.0f);
}

TEST(FloatSmoothDamper, ZeroSmoothTimeJumpsToTheTarget) {
    FloatSmoothDamper d(0.0f, kInf, 0.02f);
    EXPECT_NEAR(d.Get(0.0f, 5.0f), 5.0f, 1e-3f);
}

TEST(FloatSmoothDamper, ResetBehavesLikeAFreshDamper) {
    FloatSmoothDamper used(0.25f, 4.0f, 0.02f);
    float v = 0.0f;
    for (int i = 0; i < 7; ++i) v = used.Get(v, 10.0f);
    used.Reset();
    EXPECT_EQ(used.CurrentVelocity, 0.0f);
    FloatSmoothDamper fresh(0.25f, 4.0f, 0.02f);
    float a = 3.0f, b = 3.0f;
    for (int i = 0; i < 20; ++i) {
        a = used.Get(a, -2.0f);
        b = fresh.Get(b, -2.0f);
        ASSERT_EQ(a, b) << "step " << i;
    }
}

TEST(FloatSmoothDamper, ThreeArgumentStepKeepsTheStoredDeltaTime) {
    FloatSmoothDamper d(0.3f, kInf, 0.02f);
    d.Get(0.0f, 1.0f, 0.5f);
    EXPECT_EQ(d.DeltaTime, 0.02f);
}

// From rest a critically damped spring approaches without ever passing the target, and closes most
// of the gap within a few smooth times.
TEST(FloatSmoothDamper, ApproachesFromRestWithoutOvershoot) {
    for (float smoothTime : {0.05f, 0.2f, 1.0f}) {
        FloatSmoothDamper d(smoothTime, kInf, 0.02f);
        float v = 0.0f, previous = 0.0f;
        const int steps = static_cast<int>(std::round(4.0f * smoothTime / 0.02f));
        for (int i = 0; i < steps; ++i) {
            v = d.Get(v, 1.0f);
            ASSERT_GE(v, previous) << "smooth time " << smoothTime;
            ASSERT_LE(v, 1.0f);
            previous = v;
        }
        // After 4 smooth times (8 / omega) the gap of a critically damped spring is (1 + 8) e^-8.
        EXPECT_GT(v, 0.99f) << "smooth time " << smoothTime;
    }
}

TEST(FloatSmoothDamper, MaxSpeedCapsTheApproach) {
    FloatSmoothDamper capped(0.5f, 2.0f, 0.02f);
    float v = 0.0f;
    for (int i = 0; i < 50; ++i) v = capped.Get(v, 100.0f);  // one second
    // Unlimited it would be almost there; capped at 2 m/s it has gone at most about 2 m.
    EXPECT_GT(v, 1.0f);
    EXPECT_LT(v, 2.1f);
}

TEST(Vector3SmoothDamper, MatchesTheFloatFormAlongAnAxis) {
    FloatSmoothDamper f(0.3f, kInf, 0.02f);
    Vector3SmoothDamper v(0.3f, kInf, 0.02f);
    float x = 0.0f;
    Vec3 p(0.0f);
    for (int i = 0; i < 30; ++i) {
        x = f.Get(x, 2.0f);
        p = v.Get(p, Vec3(0, 0, 2));
        ASSERT_NEAR(p.z, x, 1e-6f);
        ASSERT_EQ(p.x, 0.0f);
    }
}

TEST(Vector3SmoothDamper, SpeedCapKeepsTheDirection) {
    Vector3SmoothDamper d(0.5f, 1.0f, 0.02f);
    Vec3 p(0.0f);
    const Vec3 target(30, 40, 0);  // 50 away
    for (int i = 0; i < 25; ++i) p = d.Get(p, target);
    EXPECT_NEAR(p.x / p.y, 0.75f, 1e-5f);
    EXPECT_LT(engine::Magnitude(p), 0.55f);  // half a second at no more than about 1 m/s
}

TEST(Vector3SmoothDamper, OvershootLandsOnTheTarget) {
    Vector3SmoothDamper d(0.3f, kInf, 0.1f);
    d.CurrentVelocity = Vec3(100, 0, 0);
    EXPECT_EQ(d.Get(Vec3(0.0f), Vec3(1, 0, 0)), Vec3(1, 0, 0));
    EXPECT_EQ(d.CurrentVelocity, Vec3(0.0f));
}

TEST(Vector3SmoothDamper, ZeroStepOnTheTargetKeepsTheVelocity) {
    // Unlike the float form, the vector test is a strict dot product > 0, which is 0 here.
    Vector3SmoothDamper d(0.3f, kInf, 0.02f);
    d.CurrentVelocity = Vec3(1, 2, 3);
    EXPECT_EQ(d.Get(Vec3(1.0f), Vec3(1.0f), 0.0f), Vec3(1.0f));
    EXPECT_EQ(d.CurrentVelocity, Vec3(1, 2, 3));
    d.Reset();
    EXPECT_EQ(d.CurrentVelocity, Vec3(0.0f));
}

}  // namespace
