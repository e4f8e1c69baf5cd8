/*
 * Checks the value processors and the textual call lists that configure them. The scalar cases run
 * the whole route: a call string is parsed, the registry builds a processor from the parsed name,
 * the parameters are applied to it, and one float is pushed through. The vector processors are
 * built directly, and the parser is also tested alone for splitting and for malformed text.
 */
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/input/BuiltInProcessors.h"
#include "engine/input/InputParameters.h"
#include "engine/input/InputRegistry.h"

namespace {

using engine::InputValue;

struct ScalarCase {
    const char* call;
    float in;
    float out;
};

class ScalarProcessorTest : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarProcessorTest, MapsValue) {
    const ScalarCase& c = GetParam();
    engine::InputRegistry registry;
    const auto calls = engine::ParseInputCalls(c.call);
    ASSERT_EQ(calls.size(), 1u);
    auto processor = registry.CreateProcessor(calls[0].name);
    ASSERT_TRUE(processor);
    engine::ApplyInputCall(*processor, calls[0]);
    EXPECT_NEAR(processor->Process(InputValue::Float(c.in), nullptr).AsFloat(), c.out, 1e-6f) << c.call << " " << c.in;
}

INSTANTIATE_TEST_SUITE_P(
    BuiltIns, ScalarProcessorTest,
    ::testing::Values(ScalarCase{"AxisDeadzone(min=0.1,max=1)", 0.05f, 0.0f},
                      ScalarCase{"AxisDeadzone(min=0.1,max=1)", 0.1f, 0.0f},
                      ScalarCase{"AxisDeadzone(min=0.1,max=1)", -0.55f, -0.5f},
                      ScalarCase{"AxisDeadzone(min=0.1,max=1)", 1.0f, 1.0f},
                      ScalarCase{"AxisDeadzone(min=0.1,max=1)", -1.5f, -1.0f},
                      ScalarCase{"AxisDeadzone", 0.1f, 0.0f},  // default min 0.125
                      ScalarCase{"AxisDeadzone", 0.95f, 1.0f},  // default max 0.925
                      ScalarCase{"Clamp(min=-30,max=30)", -45.0f, -30.0f},
                      ScalarCase{"Clamp(min=-30,max=30)", 12.0f, 12.0f},
                      ScalarCase{"Normalize(min=-30,max=30)", -30.0f, -1.0f},
                      ScalarCase{"Normalize(min=-30,max=30)", 15.0f, 0.5f},
                      ScalarCase{"Normalize(min=-30,max=30)", 0.0f, 0.0f},
                      ScalarCase{"Normalize(min=10,max=20)", 15.0f, 0.5f},
                      ScalarCase{"Invert", 0.25f, -0.25f},
                      ScalarCase{"Scale(factor=3)", 0.5f, 1.5f}));

TEST(InvertVector2ProcessorTest, InvertsOnlyTheChosenAxes) {
    engine::InvertVector2Processor processor;
    // Flags are set as numbers, 0.0 being false. invertX keeps its default, which the negated x
    // below shows to be on.
    processor.SetParameter("invertY", 0.0);
    const engine::Vec2 out = processor.Process(InputValue::Vector2({0.3f, -0.4f}), nullptr).AsVector2();
    EXPECT_EQ(out, engine::Vec2(-0.3f, -0.4f));
}

TEST(StickDeadzoneProcessorTest, KeepsDirectionAndRescalesLength) {
    engine::StickDeadzoneProcessor processor;
    processor.min = 0.2f;
    processor.max = 1.0f;
    // The length becomes (0.6 - 0.2) / (1.0 - 0.2) = 0.5 along the unchanged direction (0.6, 0.8),
    // hence (0.3, 0.4).
    const engine::Vec2 out = processor.Process(InputValue::Vector2({0.36f, 0.48f}), nullptr).AsVector2();  // length 0.6
    EXPECT_NEAR(out.x, 0.3f, 1e-6f);
    EXPECT_NEAR(out.y, 0.4f, 1e-6f);
}

TEST(InputCallParseTest, SplitsAtTopLevelCommasOnly) {
    // Splitting at every comma would give five pieces here, cutting both parameter lists in half.
    const auto calls = engine::ParseInputCalls("GravityToAngle,Clamp(min=-30,max=30),Normalize(min=-30,max=30)");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "GravityToAngle");
    EXPECT_TRUE(calls[0].parameters.empty());
    ASSERT_EQ(calls[1].parameters.size(), 2u);
    EXPECT_EQ(calls[1].parameters[0].first, "min");
    EXPECT_EQ(calls[1].parameters[0].second, -30.0);
    const auto flags = engine::ParseInputCalls("InvertVector2(invertY=false)");
    EXPECT_EQ(flags[0].parameters[0].second, 0.0);
}

TEST(InputCallParseTest, RejectsMalformedLists) {
    // In turn: unclosed list, parameter without a value, value that is no number, empty entry at
    // either end, stray closing bracket, missing name.
    for (const char* text : {"Clamp(min=1", "Clamp(min)", "Clamp(min=abc)", ",Clamp", "Clamp,", "Clamp)x", "(min=1)"}) {
        EXPECT_THROW(engine::ParseInputCalls(text), engine::ArgumentError) << text;
    }
    EXPECT_TRUE(engine::ParseInputCalls("").empty());
}

TEST(InputCallParseTest, UnknownParameterIsRefused) {
    engine::ClampProcessor clamp;
    EXPECT_THROW(engine::ApplyInputCall(clamp, engine::ParseInputCalls("Clamp(minimum=1)")[0]), engine::ArgumentError);
}

}  // namespace
