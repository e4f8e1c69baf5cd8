/*
 * Checks the arithmetic of three input processors directly, without an input system or a
 * definition. Tables of input and expected output cover gravity readings turned into angles, stick
 * positions stretched from a disc to a square, and a dead zone applied to each stick axis
 * separately. The rows include the limits, where a division or an inverse sine could otherwise
 * leave its range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/input/Processors/GravityToAngleProcessor.h"
#include "game/input/Processors/MapToSquareProcessor.h"
#include "game/input/Processors/PerAxisStickDeadZoneProcessor.h"

namespace {

using engine::ScreenOrientation;
using engine::Vec2;
using Scripts::Input::Processors::GravityToAngleProcessor;
using Scripts::Input::Processors::MapToSquareProcessor;
using Scripts::Input::Processors::PerAxisStickDeadZoneProcessor;

constexpr float g = 9.80665f;

TEST(GravityToAngleProcessorTest, AnglesFromReadings) {
    struct Case {
        float reading;
        float degrees;
    };
    GravityToAngleProcessor processor;
    // The expected angle is minus the arc sine of reading / g, in degrees: g / 2 gives -30.
    // Shaking can push a reading past g, and 2.5 g must stop at -90, because the arc sine of
    // anything above 1 is NaN.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{g, -90.0f}, Case{-g, 90.0f}, Case{g / 2, -30.0f},
                          Case{-g / 2, 30.0f}, Case{2.5f * g, -90.0f}, Case{-30.0f, 90.0f}}) {
        const float angle = processor.Process(c.reading, ScreenOrientation::LandscapeRight);
        EXPECT_FALSE(std::isnan(angle)) << c.reading;
        EXPECT_NEAR(angle, c.degrees, 1e-3f) << c.reading;
    }
}

TEST(GravityToAngleProcessorTest, BothLandscapesSteerTheSameWay) {
    // Turning the phone round flips the device's y axis against the world, so the same physical
    // tilt reads with the opposite sign.
    GravityToAngleProcessor processor;
    for (float reading : {1.0f, 4.9f, -2.0f, -9.0f}) {
        EXPECT_FLOAT_EQ(processor.Process(reading, ScreenOrientation::LandscapeRight),
                        processor.Process(-reading, ScreenOrientation::LandscapeLeft))
            << reading;
    }
}

TEST(MapToSquareProcessorTest, DiscToSquare) {
    struct Case {
        Vec2 in;
        Vec2 out;
    };
    const float h = 1.0f / std::sqrt(2.0f);
    // Points on the circle land on the square's edge: (0.6, 0.8) is divided by its larger
    // component, giving 0.6 / 0.8 = 0.75 and 1.
    for (const Case& c : {Case{{1, 0}, {1, 0}}, Case{{0, -1}, {0, -1}}, Case{{0, 0}, {0, 0}}, Case{{h, h}, {1, 1}},
                          Case{{-h, h}, {-1, 1}}, Case{{0.6f, 0.8f}, {0.75f, 1.0f}}, Case{{-0.6f, -0.8f}, {-0.75f, -1.0f}}}) {
        const Vec2 out = MapToSquareProcessor::Map(c.in);
        // The mapping's slope is unbounded at the corners: the float nearest 1/√2 lies 3e-8 inside
        // the circle in r, which moves its image 1e-4 off the corner.
        EXPECT_NEAR(out.x, c.out.x, 2e-4f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(out.y, c.out.y, 2e-4f) << c.in.x << "," << c.in.y;
    }
}

TEST(PerAxisStickDeadZoneProcessorTest, EachAxisOnItsOwn) {
    struct Case {
        Vec2 in;
        Vec2 out;
    };
    PerAxisStickDeadZoneProcessor processor;
    // The default zone is 0.2 and the rest is stretched back to the full range: 0.6 gives (0.6 -
    // 0.2) / (1 - 0.2) = 0.5. Exactly 0.2 still gives 0.
    for (const Case& c : {Case{{0.19f, 0.6f}, {0.0f, 0.5f}}, Case{{-1.0f, 0.2f}, {-1.0f, 0.0f}},
                          Case{{0.0f, 1.0f}, {0.0f, 1.0f}}, Case{{-0.6f, -0.1f}, {-0.5f, 0.0f}}}) {
        const Vec2 out = processor.Process(engine::InputValue::Vector2(c.in), nullptr).AsVector2();
        EXPECT_NEAR(out.x, c.out.x, 1e-6f);
        EXPECT_NEAR(out.y, c.out.y, 1e-6f);
    }
    // With a zone of 1 that stretch would divide by 1 - 1 = 0, so full deflection must give 0.
    processor.AxisDeadzone = 1.0f;
    EXPECT_EQ(processor.Axis(1.0f), 0.0f);
}

}  // namespace
