/*
 * Checks an animator's typed parameters on one small controller: declared defaults, writes by name
 * and by index, misdirected writes, and the lifetime of a trigger. Each test writes parameters,
 * may step the state machine with Advance, then reads back values, the current state or the number
 * of matching warnings. A trigger stays set until a transition that fires on it clears it or it is
 * reset, so the trigger tests depend on the exact order of SetTrigger and Advance.
 */
#include <gtest/gtest.h>

#include "tests/engine/anim/AnimTestSupport.h"

using namespace engine;
using animtest::AnimatorFixture;
using animtest::WarningsContaining;

namespace {

// Idle leaves on the trigger alone, with no exit time, so one short step is enough to jump.
// Jumping returns by exit time alone: 1.0 of its 0.5 s length, whatever the parameters hold. Jump
// declares no default and starts unset.
const char* kParameters = R"({
  "parameters": [
    {"name": "Speed", "type": "float", "default": 1.5},
    {"name": "Gear", "type": "int", "default": 3},
    {"name": "Grounded", "type": "bool", "default": true},
    {"name": "Jump", "type": "trigger"}
  ],
  "layers": [{"name": "Base", "states": [
    {"name": "Idle", "length": 1, "loop": true,
     "transitions": [{"to": "Jumping", "conditions": [{"parameter": "Jump", "mode": "trigger"}]}]},
    {"name": "Jumping", "length": 0.5,
     "transitions": [{"to": "Idle", "exitTime": 1.0}]}
  ]}]
})";

using ParameterFixture = AnimatorFixture;

TEST_F(ParameterFixture, DeclaredDefaultsThenWrittenValuesOfEachType) {
    Animator& a = Make(kParameters);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.5f);
    EXPECT_EQ(a.GetInt("Gear"), 3);
    EXPECT_TRUE(a.GetBool("Grounded"));
    EXPECT_FALSE(a.GetTrigger("Jump"));

    a.SetFloat("Speed", -2.25f);
    a.SetInt("Gear", 7);
    a.SetBool("Grounded", false);
    a.SetTrigger("Jump");
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), -2.25f);
    EXPECT_EQ(a.GetInt("Gear"), 7);
    EXPECT_FALSE(a.GetBool("Grounded"));
    EXPECT_TRUE(a.GetTrigger("Jump"));
    a.ResetTrigger("Jump");
    EXPECT_FALSE(a.GetTrigger("Jump"));

    // The assertion stops the test before a negative index could be used for the write below.
    const int speed = a.ParameterIndex("Speed");
    ASSERT_GE(speed, 0);
    a.SetFloat(speed, 4.0f);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 4.0f);

    a.ResetToDefaults();
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.5f);
    EXPECT_EQ(a.GetInt("Gear"), 3);
    EXPECT_TRUE(a.GetBool("Grounded"));
    EXPECT_EQ(WarningsContaining(""), 0u);
}

TEST_F(ParameterFixture, UnknownNamesWarnOncePerNameAndChangeNothing) {
    Animator& a = Make(kParameters);
    // Five rounds make fifteen calls under "Sped", through three different methods, yet one
    // warning is expected: the report is kept per name, not per call or per setter. A read under
    // an unknown name gives 0.
    for (int i = 0; i < 5; ++i) {
        a.SetFloat("Sped", 1.0f);
        a.SetBool("Sped", true);
        EXPECT_FLOAT_EQ(a.GetFloat("Sped"), 0.0f);
        a.SetBool("Airborne", true);
    }
    EXPECT_EQ(WarningsContaining("\"Sped\" does not exist"), 1u);
    EXPECT_EQ(WarningsContaining("\"Airborne\" does not exist"), 1u);
    EXPECT_TRUE(WarningsContaining("Animator on \"Rig\"") >= 1u);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.5f);
}

TEST_F(ParameterFixture, WritingTheWrongTypeWarnsAndKeepsTheValue) {
    Animator& a = Make(kParameters);
    // Grounded is hit by two wrong setters and each gets its own warning, while the repeats in
    // later rounds add none.
    for (int i = 0; i < 3; ++i) {
        a.SetBool("Speed", true);
        a.SetFloat("Grounded", 0.0f);
        a.SetTrigger("Grounded");
    }
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.5f);
    EXPECT_TRUE(a.GetBool("Grounded"));
    EXPECT_EQ(WarningsContaining("SetBool on parameter \"Speed\", which is a float"), 1u);
    EXPECT_EQ(WarningsContaining("SetFloat on parameter \"Grounded\", which is a bool"), 1u);
    EXPECT_EQ(WarningsContaining("SetTrigger on parameter \"Grounded\""), 1u);
}

TEST_F(ParameterFixture, ATriggerIsConsumedByTheOneTransitionThatFiresOnIt) {
    Animator& a = Make(kParameters);
    a.SetTrigger("Jump");
    a.Advance(0.01f);
    EXPECT_TRUE(a.IsInState(0, "Jumping"));
    EXPECT_FALSE(a.GetTrigger("Jump"));
    // Back to Idle after the 0.5 s jump, and it stays there: the trigger was used up.
    for (int i = 0; i < 60; ++i) a.Advance(0.02f);
    EXPECT_TRUE(a.IsInState(0, "Idle"));
}

TEST_F(ParameterFixture, ATriggerNoTransitionCanUseYetWaitsUntilOneCan) {
    Animator& a = Make(kParameters);
    a.SetTrigger("Jump");
    a.Advance(0.01f);
    a.SetTrigger("Jump");  // set while jumping: Jumping has no transition on it
    const float dt = 1.0f / 32.0f;  // exact in binary, so 16 frames are exactly the 0.5 s jump
    // Fifteen steps bring Jumping to 0.46875 s, or 0.9375 of its length, just short of the exit
    // time. The step that entered the state added nothing to its time.
    for (int i = 0; i < 15; ++i) a.Advance(dt);
    EXPECT_TRUE(a.GetTrigger("Jump"));
    a.Advance(dt);  // the jump ends: Idle
    EXPECT_TRUE(a.IsInState(0, "Idle"));
    EXPECT_TRUE(a.GetTrigger("Jump"));
    // The step that came back to Idle did not go on to take Idle's own transition, so the trigger
    // is used one step later.
    a.Advance(dt);  // and the waiting trigger jumps again
    EXPECT_TRUE(a.IsInState(0, "Jumping"));
    EXPECT_FALSE(a.GetTrigger("Jump"));
}

TEST_F(ParameterFixture, AnAnimatorWithoutControllerIgnoresEverything) {
    // With no controller there are no layers and no parameters: state queries answer false, Play
    // changes nothing, and a parameter write is reported like any unknown name.
    Animator& a = object.AddComponent<Animator>();
    a.SetFloat("Speed", 1.0f);
    a.Play("Idle");
    runtime.Frame(0.02);
    EXPECT_EQ(a.LayerCount(), 0);
    EXPECT_FALSE(a.IsInState(0, "Idle"));
    EXPECT_EQ(WarningsContaining("\"Speed\" does not exist"), 1u);
}

}  // namespace
