/*
 * Checks the easing curves against a table of known values and against properties that hold
 * whatever the formula: fixed ends, no backward movement, and symmetry within a family. Each table
 * row is run through the parameterized tests, which also turn the curve into its name and back.
 * The separate tests at the end compare curves with each other, pin the default curve and check
 * the error for an unknown name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Errors.h"
#include "engine/tween/Easing.h"

using namespace engine;

namespace {

// In-out curves pass through 0.5 at the half, so for them the quarter point carries the shape:
// InOutQuad gives 2 * 0.25^2 = 0.125 there.
struct EasingCase {
    Easing easing;
    float quarter;  // eased value at t = 0.25
    float half;     // at t = 0.5
};

// Values worked out by hand from the curve definitions, e.g. OutQuart(0.25) = 1 - 0.75^4 = 0.68359375
// and InOutExpo(0.25) = 0.5 * 2^(10 * (0.5 - 1)) = 0.015625.
const EasingCase kCases[] = {
    {Easing::Linear, 0.25f, 0.5f},
    {Easing::InQuad, 0.0625f, 0.25f},
    {Easing::OutQuad, 0.4375f, 0.75f},
    {Easing::InOutQuad, 0.125f, 0.5f},
    {Easing::InCubic, 0.015625f, 0.125f},
    {Easing::OutCubic, 0.578125f, 0.875f},
    {Easing::InOutCubic, 0.0625f, 0.5f},
    {Easing::InQuart, 0.00390625f, 0.0625f},
    {Easing::OutQuart, 0.68359375f, 0.9375f},
    {Easing::InOutQuart, 0.03125f, 0.5f},
    {Easing::InQuint, 0.0009765625f, 0.03125f},
    {Easing::OutQuint, 0.7626953125f, 0.96875f},
    {Easing::InOutQuint, 0.015625f, 0.5f},
    {Easing::InExpo, 0.0055242717f, 0.03125f},   // 2^-7.5
    {Easing::OutExpo, 0.8232233047f, 0.96875f},  // 1 - 2^-2.5
    {Easing::InOutExpo, 0.015625f, 0.5f},
    {Easing::InSine, 0.0761204675f, 0.2928932188f},  // 1 - cos(pi/8), 1 - cos(pi/4)
    {Easing::OutSine, 0.3826834324f, 0.7071067812f},
    {Easing::InOutSine, 0.1464466094f, 0.5f},
};

// Each TEST_P below runs once per row of kCases, so a new curve is covered by adding its row.
class EasingTable : public ::testing::TestWithParam<EasingCase> {};

TEST_P(EasingTable, EndpointsAreExactAndInteriorPointsMatch) {
    const EasingCase& c = GetParam();
    // The ends are compared exactly because a bare formula can miss them: 2^(10 * (t - 1)) is
    // about 0.00098 at t = 0, not 0.
    EXPECT_EQ(ApplyEasing(c.easing, 0.0f), 0.0f);
    EXPECT_EQ(ApplyEasing(c.easing, 1.0f), 1.0f);
    EXPECT_NEAR(ApplyEasing(c.easing, 0.25f), c.quarter, 1e-6f);
    EXPECT_NEAR(ApplyEasing(c.easing, 0.5f), c.half, 1e-6f);
    // Outside the unit interval the curve holds its end values.
    EXPECT_EQ(ApplyEasing(c.easing, -0.5f), 0.0f);
    EXPECT_EQ(ApplyEasing(c.easing, 2.0f), 1.0f);
}

TEST_P(EasingTable, NeverRunsBackwardsOrLeavesTheUnitInterval) {
    const EasingCase& c = GetParam();
    float previous = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        float v = ApplyEasing(c.easing, static_cast<float>(i) / 1000.0f);
        // The slack of 1e-6 allows for rounding between neighbouring steps of 0.001. The bounds
        // below have no slack, so even a tiny overshoot fails.
        ASSERT_GE(v, previous - 1e-6f) << "at step " << i;
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        previous = v;
    }
}

TEST_P(EasingTable, NameRoundTrips) {
    const EasingCase& c = GetParam();
    EXPECT_EQ(ParseEasing(EasingName(c.easing)), c.easing);
}

INSTANTIATE_TEST_SUITE_P(AllCurves, EasingTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EasingCase>& info) {
                             // GoogleTest needs a unique suffix of plain characters for each case,
                             // so two curves sharing a name would break the suite.
                             return std::string(EasingName(info.param.easing));
                         });

// Each out curve mirrors its in curve: out(t) = 1 - in(1 - t); each in-out curve is point-symmetric
// about (0.5, 0.5).
TEST(Easing, OutMirrorsInAndInOutIsSymmetric) {
    // The order in a row matters: in, out, in-out, read below as f[0], f[1] and f[2].
    const Easing families[][3] = {
        {Easing::InQuad, Easing::OutQuad, Easing::InOutQuad},
        {Easing::InCubic, Easing::OutCubic, Easing::InOutCubic},
        {Easing::InQuart, Easing::OutQuart, Easing::InOutQuart},
        {Easing::InQuint, Easing::OutQuint, Easing::InOutQuint},
        {Easing::InExpo, Easing::OutExpo, Easing::InOutExpo},
        {Easing::InSine, Easing::OutSine, Easing::InOutSine},
    };
    for (const auto& f : families) {
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.95f}) {
            // For quad at t = 0.3, out gives 1 - 0.7^2 = 0.51 and 1 - in(0.7) is 1 - 0.49 = 0.51.
            // The in-out values at 0.3 and 0.7 are 0.18 and 0.82, which add up to 1.
            EXPECT_NEAR(ApplyEasing(f[1], t), 1.0f - ApplyEasing(f[0], 1.0f - t), 1e-6f) << EasingName(f[1]);
            EXPECT_NEAR(ApplyEasing(f[2], t) + ApplyEasing(f[2], 1.0f - t), 1.0f, 1e-6f) << EasingName(f[2]);
        }
    }
}

TEST(Easing, DefaultIsOutQuad) { EXPECT_EQ(kDefaultEasing, Easing::OutQuad); }

TEST(Easing, UnknownNameIsAnArgumentErrorNamingIt) {
    try {
        ParseEasing("OutBounce");
        // Reached when nothing was thrown. An exception of another type passes the catch below and
        // fails the test too.
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("OutBounce"), std::string::npos);
    }
}

}  // namespace
