/*
 * Pins the arithmetic of a PID controller, a min/max pair and two interpolations whose negative
 * and positive sides have different extents. The controller is stateful: each call adds to the
 * integral and stores the error for the next derivative, so the order of calls within a test is
 * part of its expected numbers. The interpolation tests share the range -30 to 45, where -1 stands
 * for the lower end, 0 for zero and 1 for the upper end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/utilities/Limit.h"
#include "game/utilities/PID.h"
#include "game/utilities/Utils.h"

using namespace Scripts::Utilities;

namespace {

TEST(PID, DefaultGains) {
    PID pid;
    EXPECT_EQ(pid.Kp, 1.0f);
    EXPECT_EQ(pid.Ki, 0.0f);
    EXPECT_EQ(pid.Kd, 0.1f);
}

// Each gain alone isolates one term of the output.
TEST(PID, FirstCallDifferentiatesAgainstZeroThenConstantErrorHasNoDerivative) {
    PID d(0, 0, 1);
    EXPECT_FLOAT_EQ(d.GetOutput(0.5f, 0.02f), 25.0f);  // 0.5 / 0.02
    EXPECT_EQ(d.GetOutput(0.5f, 0.02f), 0.0f);
    // The error drops by 0.2 in 0.02 seconds, hence -10.
    EXPECT_FLOAT_EQ(d.GetOutput(0.3f, 0.02f), -10.0f);
}

TEST(PID, ConstantErrorGrowsTheIntegralLinearly) {
    PID i(0, 1, 0);
    for (int n = 1; n <= 50; ++n) {
        float out = i.GetOutput(2.0f, 0.02f);
        // The current step is already in the integral when the output is formed, so call 1 gives
        // 0.04 and call 50 gives 2.
        ASSERT_NEAR(out, 2.0f * 0.02f * n, 1e-5f) << "call " << n;
    }
}

TEST(PID, OutputIsTheSumOfTheWeightedTerms) {
    PID pid(2.0f, 0.5f, 0.1f);
    // P = 1, I = 1 * 0.1, D = (1 - 0) / 0.1
    EXPECT_FLOAT_EQ(pid.GetOutput(1.0f, 0.1f), 2.0f * 1.0f + 0.5f * 0.1f + 0.1f * 10.0f);
    // P = -1, I = 0.1 - 0.1 = 0, D = (-1 - 1) / 0.1
    EXPECT_FLOAT_EQ(pid.GetOutput(-1.0f, 0.1f), 2.0f * -1.0f + 0.0f + 0.1f * -20.0f);
}

TEST(PID, ZeroStepGivesOnlyTheProportionalAndIntegralTerms) {
    PID pid(2.0f, 1.0f, 5.0f);
    pid.GetOutput(1.0f, 0.5f);  // I = 0.5
    float out = pid.GetOutput(3.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(out));
    // Dividing the change of error by a zero step would give infinity, so the derivative is left
    // out. The integral gains 3 * 0 and stays at 0.5.
    EXPECT_FLOAT_EQ(out, 2.0f * 3.0f + 1.0f * 0.5f);
    // The zero step still records its error: the next derivative is taken against 3.
    EXPECT_FLOAT_EQ(pid.GetOutput(3.0f, 0.5f), 2.0f * 3.0f + 1.0f * 2.0f + 0.0f);
}

TEST(Limit, Construction) {
    Limit none;
    EXPECT_EQ(none.min, 0.0f);
    EXPECT_EQ(none.max, 0.0f);
    Limit pitch(-30.0f, 45.0f);
    EXPECT_EQ(pitch.min, -30.0f);
    EXPECT_EQ(pitch.max, 45.0f);
}

struct LerpCase {
    float value;
    float expected;
};

TEST(Utils, LerpAsymmetricScalesEachSideByItsOwnExtent) {
    // Negative values scale by 30 and positive ones by 45. Nothing is clamped in this direction: 2
    // extrapolates to 90.
    const LerpCase cases[] = {{-1.0f, -30.0f}, {-0.5f, -15.0f}, {0.0f, 0.0f},
                              {0.5f, 22.5f},   {1.0f, 45.0f},   {2.0f, 90.0f}, {-2.0f, -60.0f}};
    for (const LerpCase& c : cases) {
        EXPECT_FLOAT_EQ(Utils::LerpAsymmetric(-30.0f, 45.0f, c.value), c.expected) << "value " << c.value;
    }
}

TEST(Utils, InverseLerpAsymmetricClampsEachSide) {
    // -15 is half of the 30 below zero, hence -0.5. 90 would be 2 and is held at 1.
    const LerpCase cases[] = {{-15.0f, -0.5f}, {90.0f, 1.0f},  {-60.0f, -1.0f}, {0.0f, 0.0f},
                              {22.5f, 0.5f},   {-30.0f, -1.0f}, {45.0f, 1.0f}};
    for (const LerpCase& c : cases) {
        EXPECT_FLOAT_EQ(Utils::InverseLerpAsymmetric(-30.0f, 45.0f, c.value), c.expected) << "value " << c.value;
    }
}

TEST(Utils, InverseLerpAsymmetricOfAnEmptyRange) {
    // With no extent on either side, zero must not turn into 0 / 0; other values go to the end
    // their sign points at.
    EXPECT_EQ(Utils::InverseLerpAsymmetric(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(Utils::InverseLerpAsymmetric(0.0f, 0.0f, 0.3f), 1.0f);
    EXPECT_EQ(Utils::InverseLerpAsymmetric(0.0f, 0.0f, -0.3f), -1.0f);
}

TEST(Utils, AsymmetricLerpsInvertEachOtherInsideTheRange) {
    // 0.125 is exact in binary, so t meets 0 and 1 without drift and both ends of the range are
    // tested.
    for (float t = -1.0f; t <= 1.0f; t += 0.125f) {
        EXPECT_NEAR(Utils::InverseLerpAsymmetric(-30.0f, 45.0f, Utils::LerpAsymmetric(-30.0f, 45.0f, t)), t, 1e-6f);
    }
}

}  // namespace
