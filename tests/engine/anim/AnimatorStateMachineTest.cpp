/*
 * Runs the animator's state machine through transitions, blends, Play, state behaviours, playback
 * speed and IK passes. A test writes a controller as JSON, sets parameters, steps time, and checks
 * the current state, its normalised time, a log of enter and exit calls or the warnings. Advance
 * steps the animator directly by a given number of seconds, while runtime.Frame goes through the
 * game clock and the other components too, so the tests of time scale and update order use the
 * latter. Parameters have to be written before the step that is meant to react to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "tests/engine/anim/AnimTestSupport.h"

using namespace engine;
using animtest::AnimatorFixture;
using animtest::RecordingBehaviour;
using animtest::WarningsContaining;

namespace {

// Frames of 1/64 s: exact in binary, so normalised times below are exact too.
constexpr float kDt = 1.0f / 64.0f;

// No entry gives a default, so a test starts with Go and Jump unset and Speed too low to pass a
// "greater" condition. The text is spliced into the controllers at {0}.
const char* kParameterList = R"(
    {"name": "Speed", "type": "float"}, {"name": "Gear", "type": "int"},
    {"name": "Go", "type": "bool"}, {"name": "Jump", "type": "trigger"})";

// Layer "Base" with states A (length 1 s, loop as given) and B, and one transition A -> B.
std::string OneTransition(const std::string& transition, bool loopA = false) {
    // B loops and has no transitions, so a test that reaches it stays there and can check it at
    // leisure. A transition text without a duration is a cut: B is current in the same step in
    // which it fires.
    return Format(R"({"parameters": [{0}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 1, "loop": {1}, "transitions": [{2}]},
        {"name": "B", "length": 1, "loop": true}]}]})",
                  kParameterList, loopA ? "true" : "false", transition);
}

// One row of the condition table: the condition's JSON, the write made before the single update,
// and whether that update must leave A. The lambdas capture nothing, which is what lets them be
// stored as plain function pointers.
struct ConditionCase {
    const char* condition;
    void (*write)(Animator&);
    bool fires;
};

using StateMachineFixture = AnimatorFixture;

TEST_F(StateMachineFixture, ConditionModesCompareAsDeclared) {
    // The rows sit on both sides of each threshold and on it: a value of 0.5 against a threshold
    // of 0.5 passes neither "greater" nor "less", so both comparisons are strict. Rows with an
    // empty write test the unset parameter.
    const ConditionCase cases[] = {
        {R"({"parameter": "Speed", "mode": "greater", "threshold": 0.5})", [](Animator& a) { a.SetFloat("Speed", 0.6f); }, true},
        {R"({"parameter": "Speed", "mode": "greater", "threshold": 0.5})", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
        {R"({"parameter": "Speed", "mode": "less", "threshold": 0.5})", [](Animator& a) { a.SetFloat("Speed", 0.4f); }, true},
        {R"({"parameter": "Speed", "mode": "less", "threshold": 0.5})", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
        {R"({"parameter": "Gear", "mode": "greater", "threshold": 2})", [](Animator& a) { a.SetInt("Gear", 3); }, true},
        {R"({"parameter": "Gear", "mode": "greater", "threshold": 2})", [](Animator& a) { a.SetInt("Gear", 2); }, false},
        {R"({"parameter": "Gear", "mode": "less", "threshold": 2})", [](Animator& a) { a.SetInt("Gear", 1); }, true},
        {R"({"parameter": "Gear", "mode": "equals", "threshold": 2})", [](Animator& a) { a.SetInt("Gear", 2); }, true},
        {R"({"parameter": "Gear", "mode": "equals", "threshold": 2})", [](Animator& a) { a.SetInt("Gear", 3); }, false},
        {R"({"parameter": "Gear", "mode": "notEqual", "threshold": 2})", [](Animator& a) { a.SetInt("Gear", 3); }, true},
        {R"({"parameter": "Gear", "mode": "notEqual", "threshold": 2})", [](Animator& a) { a.SetInt("Gear", 2); }, false},
        {R"({"parameter": "Go", "mode": "if"})", [](Animator& a) { a.SetBool("Go", true); }, true},
        {R"({"parameter": "Go", "mode": "if"})", [](Animator&) {}, false},
        {R"({"parameter": "Go", "mode": "ifNot"})", [](Animator&) {}, true},
        {R"({"parameter": "Go", "mode": "ifNot"})", [](Animator& a) { a.SetBool("Go", true); }, false},
        {R"({"parameter": "Jump", "mode": "trigger"})", [](Animator& a) { a.SetTrigger("Jump"); }, true},
        {R"({"parameter": "Jump", "mode": "trigger"})", [](Animator&) {}, false},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.condition);
        // Each row gets its own object and animator, so no parameter or state carries over from
        // the row before.
        SceneObject& o = scene.CreateObject("case");
        Animator& a = o.AddComponent<Animator>(
            AnimatorControllerLoader::Parse(OneTransition(Format(R"({"to": "B", "conditions": [{0}]})", c.condition)), "case"));
        c.write(a);
        a.Advance(kDt);
        EXPECT_EQ(a.IsInState(0, "B"), c.fires);
    }
}

TEST_F(StateMachineFixture, AllConditionsOfATransitionMustHold) {
    Animator& a = Make(OneTransition(R"({"to": "B", "conditions": [
        {"parameter": "Go", "mode": "if"}, {"parameter": "Speed", "mode": "greater", "threshold": 1}]})"));
    a.SetBool("Go", true);
    a.Advance(kDt);
    EXPECT_TRUE(a.IsInState(0, "A"));
    // Go is still set from before, since a bool is not used up the way a trigger is; Speed, at 2
    // against a threshold of 1, was the one condition missing.
    a.SetFloat("Speed", 2.0f);
    a.Advance(kDt);
    EXPECT_TRUE(a.IsInState(0, "B"));
}

TEST_F(StateMachineFixture, ExitTimeOfAOneShotStateOpensOnceReachedAndStaysOpen) {
    Animator& a = Make(OneTransition(R"({"to": "B", "exitTime": 0.5, "conditions": [{"parameter": "Go", "mode": "if"}]})"));
    a.SetBool("Go", true);
    for (int i = 0; i < 31; ++i) a.Advance(kDt);  // 31/64 < 0.5
    EXPECT_TRUE(a.IsInState(0, "A"));
    a.SetBool("Go", false);
    // 31 and 33 steps make 64/64 s, the whole length of A, so the time checked below is exactly
    // 1.0. The exit time was passed on the way, but with Go false that alone must not fire the
    // transition.
    for (int i = 0; i < 33; ++i) a.Advance(kDt);  // past the exit time with the condition false
    EXPECT_TRUE(a.IsInState(0, "A"));
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 1.0);
    a.SetBool("Go", true);  // a one-shot holds its last pose; the transition is still open
    a.Advance(kDt);
    EXPECT_TRUE(a.IsInState(0, "B"));
}

// One run of a looping state: the steps are given one by one because the result depends on what a
// single step passes over, not just on the total time.
struct LoopExitCase {
    double exitTime;
    std::vector<float> frames;  // frame lengths, s
    bool leaves;                // after the last frame
};

TEST_F(StateMachineFixture, ExitTimeOfALoopIsAPointInEveryCycle) {
    // In the third row the time goes from 0.5 to 1.125. The fraction at the end, 0.125, is below
    // 0.75, so a test of the end point alone would miss the exit; the whole span of the step has
    // to be looked at. In the last two rows the time is 1.25, short of 1.5, and then 1.5 exactly.
    const LoopExitCase cases[] = {
        {0.75, {0.5f}, false},              // before the point in the first cycle
        {0.75, {0.5f, 0.25f}, true},        // reaches it
        {0.75, {0.5f, 0.625f}, true},       // steps over it into the next cycle (fraction 0.125)
        {0.75, {0.875f}, true},             // past it in the first frame
        {1.5, {0.5f, 0.75f}, false},        // at or above 1: once, at that time
        {1.5, {0.5f, 0.75f, 0.25f}, true},
    };
    // The true passed to OneTransition makes A loop, which is what gives an exit time below 1 its
    // meaning of a point in each cycle.
    for (const LoopExitCase& c : cases) {
        SCOPED_TRACE(c.exitTime);
        SceneObject& o = scene.CreateObject("case");
        Animator& a = o.AddComponent<Animator>(AnimatorControllerLoader::Parse(
            OneTransition(Format(R"({"to": "B", "exitTime": {0}})", c.exitTime), true), "case"));
        for (float f : c.frames) a.Advance(f);
        EXPECT_EQ(a.IsInState(0, "B"), c.leaves);
    }
}

TEST_F(StateMachineFixture, ALoopWithExitTimeAndConditionLeavesOnlyInTheLaterPartOfACycle) {
    Animator& a = Make(OneTransition(R"({"to": "B", "exitTime": 0.75, "conditions": [{"parameter": "Go", "mode": "if"}]})", true));
    a.Advance(0.25f);
    // Setting the condition before the exit point does not open the transition by itself. The last
    // step runs from 0.5 to 0.8125, so it crosses 0.75 with Go still set, and that is when A is
    // left.
    a.SetBool("Go", true);  // at 0.25 of the cycle
    a.Advance(0.25f);       // 0.5: not yet
    EXPECT_TRUE(a.IsInState(0, "A"));
    a.Advance(0.3125f);     // 0.8125
    EXPECT_TRUE(a.IsInState(0, "B"));
}

TEST_F(StateMachineFixture, ABlendKeepsTheSourceCurrentUntilItEnds) {
    // A to B takes 0.25 s, or 16 steps of 1/64 s. B to C waits for the same parameter and has no
    // duration, so it would fire as soon as B is allowed to use its own transitions, which shows
    // whether a running blend holds them back.
    const std::string json = Format(R"({"parameters": [{0}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 1, "loop": true, "transitions": [
            {"to": "B", "duration": 0.25, "conditions": [{"parameter": "Go", "mode": "if"}]}]},
        {"name": "B", "length": 2, "loop": true, "transitions": [
            {"to": "C", "conditions": [{"parameter": "Go", "mode": "if"}]}]},
        {"name": "C", "length": 1}]}]})",
                                    kParameterList);
    Animator& a = Make(json);
    a.SetBool("Go", true);
    // The step that starts the blend adds no time to it: progress is 0 here, so the eight steps
    // that follow measure exactly half of it.
    a.Advance(kDt);
    ASSERT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.IsInState(0, "A"));
    EXPECT_EQ(a.GetNextStateInfo(0).Name(), "B");
    EXPECT_FLOAT_EQ(a.GetTransitionInfo(0).duration, 0.25f);
    EXPECT_FLOAT_EQ(a.GetTransitionInfo(0).progress, 0.0f);

    for (int i = 0; i < 8; ++i) a.Advance(kDt);  // 0.125 s of 0.25
    EXPECT_FLOAT_EQ(a.GetTransitionInfo(0).progress, 0.5f);
    // B's own transition holds, but a running blend is not interrupted.
    EXPECT_TRUE(a.IsInState(0, "A"));
    // The target plays during the blend: 0.125 s into a 2 s state.
    EXPECT_DOUBLE_EQ(a.GetNextStateInfo(0).normalizedTime, 0.0625);

    for (int i = 0; i < 8; ++i) a.Advance(kDt);
    // The blend ended in this frame; B became current and its own transition fired at once (a cut).
    EXPECT_FALSE(a.IsInTransition(0));
    // B is not seen as current from outside, because the end of the blend and the cut to C fall
    // inside one Advance.
    EXPECT_TRUE(a.IsInState(0, "C"));
}

TEST_F(StateMachineFixture, ABlendOfRelativeDurationScalesWithTheSourceLengthAndTheTargetStartsAtItsOffset) {
    // With fixedDuration off, the duration is a fraction of the source state: 0.25 of A's 2 s is
    // 0.5 s. The offset is in the target's normalised time, so B begins half way through.
    const std::string json = Format(R"({"parameters": [{0}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 2, "loop": true, "transitions": [
            {"to": "B", "duration": 0.25, "fixedDuration": false, "offset": 0.5,
             "conditions": [{"parameter": "Go", "mode": "if"}]}]},
        {"name": "B", "length": 1, "loop": true}]}]})",
                                    kParameterList);
    Animator& a = Make(json);
    a.SetBool("Go", true);
    a.Advance(kDt);
    EXPECT_FLOAT_EQ(a.GetTransitionInfo(0).duration, 0.5f);
    EXPECT_DOUBLE_EQ(a.GetNextStateInfo(0).normalizedTime, 0.5);
    // One step covers the whole 0.5 s blend. B, 1 s long, moves from its offset of 0.5 to 1.0, and
    // the value is not wrapped back to 0 although B loops.
    a.Advance(0.5f);
    EXPECT_TRUE(a.IsInState(0, "B"));
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 1.0);
}

TEST_F(StateMachineFixture, AnyStateTransitionsComeFirstAndReenterOnlyWhenAllowed) {
    // A's own transition and the any-state one wait for the same trigger, so the state reached
    // tells which was tried first. The two rounds differ only in whether Hit may be entered from
    // Hit.
    for (bool toSelf : {false, true}) {
        SCOPED_TRACE(toSelf);
        const std::string json = Format(R"({"parameters": [{0}], "layers": [{"name": "Base",
            "anyState": [{"to": "Hit", "canTransitionToSelf": {1}, "conditions": [{"parameter": "Jump", "mode": "trigger"}]}],
            "states": [
              {"name": "A", "length": 1, "loop": true, "transitions": [
                {"to": "B", "conditions": [{"parameter": "Jump", "mode": "trigger"}]}]},
              {"name": "B", "length": 1, "loop": true},
              {"name": "Hit", "length": 1, "loop": true}]}]})",
                                        kParameterList, toSelf ? "true" : "false");
        SceneObject& o = scene.CreateObject("case");
        Animator& a = o.AddComponent<Animator>(AnimatorControllerLoader::Parse(json, "case"));
        std::vector<std::string> log;
        // Attached straight to the state by name, so the controller's JSON needs no behaviours
        // entry. It is in place before the first step and so sees the first enter.
        a.AddStateBehaviour(0, "Hit", std::make_shared<RecordingBehaviour>(log));
        a.SetTrigger("Jump");
        a.Advance(kDt);
        EXPECT_TRUE(a.IsInState(0, "Hit"));  // not B: any-state transitions are tried first
        // Lets Hit run on, so that a restart at 0 can be told from a state that simply kept
        // playing.
        a.Advance(0.25f);
        a.SetTrigger("Jump");
        a.Advance(kDt);
        EXPECT_TRUE(a.IsInState(0, "Hit"));
        // When Hit may not re-enter itself, no transition can use the second trigger and it stays
        // set; when it may, the re-entry uses it up.
        EXPECT_EQ(a.GetTrigger("Jump"), !toSelf);
        // Re-entering starts the state over and is an exit and an enter.
        EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, toSelf ? 0.0 : 0.25 + kDt);
        // One enter when the state just plays on; enter, exit and enter again when it is
        // re-entered.
        EXPECT_EQ(log.size(), toSelf ? 3u : 1u);
    }
}

TEST_F(StateMachineFixture, PlayCutsToAStateAtANormalisedTime) {
    Animator& a = Make(OneTransition(R"({"to": "B", "conditions": [{"parameter": "Go", "mode": "if"}]})"));
    // Play takes effect at once: the checks below hold with no Advance in between.
    a.Play("B", 0, 0.75f);
    EXPECT_TRUE(a.IsInState(0, "B"));
    EXPECT_EQ(a.GetCurrentStateName(0), "B");
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.75);
    a.Advance(0.5f);
    // The time runs on past 1, from 0.75 to 1.25, while posePhase is the wrapped value that picks
    // the pose within the cycle.
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 1.25);
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).posePhase, 0.25);  // B loops

    a.Play("A");  // layer -1: the first layer that has it
    EXPECT_TRUE(a.IsInState(0, "A"));
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.0);

    // A request that cannot be met leaves the current state alone. The unknown state is reported
    // once for two calls, and the missing layer is reported even though A exists in layer 0.
    a.Play("Nowhere", 0);
    a.Play("Nowhere", 0);
    a.Play("A", 3);
    EXPECT_TRUE(a.IsInState(0, "A"));
    EXPECT_EQ(WarningsContaining("layer \"Base\" has no state \"Nowhere\""), 1u);
    EXPECT_EQ(WarningsContaining("layer 3 does not exist"), 1u);
}

TEST_F(StateMachineFixture, PlayDuringABlendEndsItAndExitsBothStates) {
    // The three states share one behaviour name, so their calls land in one log and their order
    // can be compared. No transition leads to C: only Play can reach it.
    const std::string json = Format(R"({"parameters": [{0}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 1, "loop": true, "behaviours": ["Rec"], "transitions": [
            {"to": "B", "duration": 0.5, "conditions": [{"parameter": "Go", "mode": "if"}]}]},
        {"name": "B", "length": 1, "loop": true, "behaviours": ["Rec"]},
        {"name": "C", "length": 1, "loop": true, "behaviours": ["Rec"]}]}]})",
                                    kParameterList);
    Animator& a = Make(json);
    std::vector<std::string> log;
    a.BindStateBehaviour("Rec", [&log](Animator&) { return std::make_shared<RecordingBehaviour>(log); });
    a.SetBool("Go", true);
    // The first step enters A and starts the blend, which enters B as well. The second moves the
    // blend 1/64 s into its 0.5 s, so Play arrives in the middle of it.
    a.Advance(kDt);
    a.Advance(kDt);
    ASSERT_TRUE(a.IsInTransition(0));
    a.Play("C", 0, 0.0f);
    EXPECT_FALSE(a.IsInTransition(0));
    // Both states of the blend were entered, so both have to exit, the source before the target,
    // and all of that comes before C is entered.
    EXPECT_EQ(log, (std::vector<std::string>{"enter:A", "enter:B", "exit:A", "exit:B", "enter:C"}));
}

TEST_F(StateMachineFixture, BehavioursEnterAtTheStartOfABlendAndExitAtItsEndOrAtOnceOnACut) {
    // B lists the same behaviour twice and A once, which makes three listings and so three
    // separate instances, each with its own calls.
    const std::string json = Format(R"({"parameters": [{0}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 1, "loop": true, "behaviours": ["Rec"], "transitions": [
            {"to": "B", "duration": 0.125, "conditions": [{"parameter": "Go", "mode": "if"}]}]},
        {"name": "B", "length": 1, "loop": true, "behaviours": ["Rec", "Rec"], "transitions": [
            {"to": "A", "conditions": [{"parameter": "Go", "mode": "ifNot"}]}]}]}]})",
                                    kParameterList);
    Animator& a = Make(json);
    std::vector<std::string> log;
    int made = 0;
    // The counter numbers the instances in the order they are made: 0 belongs to A, 1 and 2 to B.
    // They are made inside this call, as the count is checked before any step has run.
    a.BindStateBehaviour("Rec", [&](Animator&) {
        return std::make_shared<RecordingBehaviour>(log, std::to_string(made++) + ".");
    });
    EXPECT_EQ(made, 3);  // one instance per listing
    EXPECT_TRUE(log.empty());  // the default state enters at the first update
    a.Advance(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"0.enter:A"}));
    log.clear();

    a.SetBool("Go", true);
    a.Advance(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"1.enter:B", "2.enter:B"}));
    log.clear();
    // Eight steps are 0.125 s, the length of the blend, so A exits on the last of them. B's way
    // back needs Go to be false and stays shut meanwhile.
    for (int i = 0; i < 8; ++i) a.Advance(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"0.exit:A"}));
    log.clear();

    a.SetBool("Go", false);  // a cut: exit, then enter, in the same update
    a.Advance(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"1.exit:B", "2.exit:B", "0.enter:A"}));
}

TEST_F(StateMachineFixture, ABehaviourNameNothingBindsIsReportedOnce) {
    Make(Format(R"({"parameters": [{0}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 1, "loop": true, "behaviours": ["LookFader"]}]}]})",
                kParameterList));
    // Two frames, so that a warning given on each update would be counted twice and fail the
    // check.
    runtime.Frame(0.02);
    runtime.Frame(0.02);
    EXPECT_EQ(WarningsContaining("state \"A\" carries the behaviour \"LookFader\", which nothing bound"), 1u);
}

TEST_F(StateMachineFixture, StateSpeedTimesItsParameterAndTheAnimatorSpeedSetThePace) {
    // One parameter drives both the speed and the cycle offset of A, so a write to it changes the
    // pace of later steps and the phase read back now.
    Animator& a = Make(Format(R"({"parameters": [{0}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 2, "loop": true, "speed": 0.5, "speedParameter": "Speed", "cycleOffsetParameter": "Speed"}]}]})",
                              kParameterList));
    a.SetFloat("Speed", 4.0f);  // rate 0.5 x 4 = 2: a 2 s pass in 1 s
    // 0.25 s at rate 2 is 0.5 s of state time, a quarter of the 2 s length.
    a.Advance(0.25f);
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.25);
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).speed, 2.0f);
    // No step follows this write, so the time stays at 0.25. The phase is worked out from the
    // parameter as it stands when asked: 0.25 plus an offset of 0.25.
    a.SetFloat("Speed", 0.25f);
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).posePhase, 0.5);  // offset by the parameter

    a.SetFloat("Speed", 4.0f);
    a.SetSpeed(0.5f);
    a.SetUpdateMode(AnimatorUpdateMode::Normal);
    // Raises the limit on a frame's length, which could otherwise cut the 0.5 s frame below and
    // spoil the sum.
    runtime.GetTime().SetMaximumDeltaTime(1.0f);
    runtime.Frame(0.5);  // 0.5 s of game time at animator speed 0.5 is 0.25 s of state time
    // The frame gives 0.25 s after the animator's speed, which at state rate 2 is 0.5 s of the 2 s
    // length, or 0.25. Added to the 0.25 from before, that makes 0.5.
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.5);
}

TEST_F(StateMachineFixture, NormalModeStopsWithTheGameUnscaledModeDoesNot) {
    Animator& a = Make(OneTransition(R"({"to": "B", "exitTime": 1})", true));
    // A time scale of 0 stops the game clock, so a frame brings a Normal animator no time.
    // UnscaledTime takes the frame's own length instead, and the state moves by 0.0625.
    runtime.GetTime().SetTimeScale(0.0f);
    runtime.Frame(0.0625);
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.0);
    a.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    runtime.Frame(0.0625);
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.0625);
    // A disabled animator is not stepped in any mode, so the time must stay where the last frame
    // left it.
    a.SetEnabled(false);
    runtime.Frame(0.0625);
    EXPECT_DOUBLE_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.0625);
}

// Writes a parameter in its own frame update, as gameplay components do.
class Writer : public Component {
public:
    // Set right after the component is added and before the first frame, because OnFrame writes
    // through it.
    Animator* target = nullptr;

protected:
    void OnFrame() override { target->SetBool("Go", true); }
};

TEST_F(StateMachineFixture, TheAnimatorRunsAfterTheGameplayFrameUpdatesThatWriteItsParameters) {
    // The writer is added after the animator; the animator's late execution order still puts it after.
    Animator& a = Make(OneTransition(R"({"to": "B", "conditions": [{"parameter": "Go", "mode": "if"}]})"));
    object.AddComponent<Writer>().target = &a;
    std::vector<std::string> seen;
    a.AddIKPassCallback([&](int layer) { seen.push_back(Format("{0}:{1}", layer, a.GetCurrentStateName(0))); });
    // A single frame is enough to reach B only if the write comes before the animator's step; the
    // other way round, A would still be current at its end.
    runtime.Frame(0.02);
    EXPECT_TRUE(a.IsInState(0, "B"));
    EXPECT_TRUE(seen.empty());  // layer Base does not ask for an IK pass
}

TEST_F(StateMachineFixture, TheIKPassRunsPerIKLayerAfterTheStateMachinesWithGoalsResetToTheAnimatedPose) {
    // The layer without an IK pass sits between two that have one, so the recorded numbers show
    // that callbacks get the layer's index in the controller, 0 and 2, and not a count of IK
    // layers.
    Animator& a = Make(Format(R"({"parameters": [{0}], "layers": [
        {"name": "Body", "ikPass": true, "states": [{"name": "A", "length": 1, "loop": true, "transitions": [
            {"to": "B", "conditions": [{"parameter": "Go", "mode": "if"}]}]}, {"name": "B", "length": 1}]},
        {"name": "Hands", "states": [{"name": "H", "length": 1}]},
        {"name": "Head", "ikPass": true, "states": [{"name": "L", "length": 1}]}]})",
                              kParameterList));
    std::vector<std::string> seen;
    std::vector<Vec3> handAtPassStart;
    // The goal is read before it is written, so each entry records what the pass started with. The
    // weight of 1.5 is out of range on purpose, to show the clamp to 1.
    const int id = a.AddIKPassCallback([&](int layer) {
        seen.push_back(Format("{0}:{1}", layer, a.GetCurrentStateName(0)));
        handAtPassStart.push_back(a.GetIKPosition(IKGoal::RightHand));
        a.SetIKPosition(IKGoal::RightHand, Vec3(1, 2, 3));
        a.SetIKPositionWeight(IKGoal::RightHand, 1.5f);
        a.SetLookAtWeight(0.7f, 0.3f);
        a.SetLookAtPosition(Vec3(0, 1.7f, 10));
    });
    // There is no body on this object to supply an animated hand, so the test gives the goal its
    // animated position by hand.
    a.IK().SetAnimatedGoal(IKGoal::RightHand, Vec3(0.4f, 1.0f, 0.5f), Identity());
    a.SetBool("Go", true);
    runtime.Frame(0.02);
    // Both entries name the state of layer 0, and both are B: the cut from A happened in this same
    // frame, before the first pass ran.
    EXPECT_EQ(seen, (std::vector<std::string>{"0:B", "2:B"}));
    // Each pass starts from the animated goal, not from what the previous pass wrote.
    EXPECT_EQ(handAtPassStart.front(), Vec3(0.4f, 1.0f, 0.5f));
    EXPECT_EQ(a.GetIKPosition(IKGoal::RightHand), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(IKGoal::RightHand), 1.0f);  // clamped
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(IKGoal::LeftHand), 0.0f);
    EXPECT_FLOAT_EQ(a.IK().LookAt().weight, 0.7f);
    EXPECT_FLOAT_EQ(a.IK().LookAt().bodyWeight, 0.3f);
    // The callback gave only the overall and body weights; the head weight of 1 and the clamp of
    // 0.5 are what the call fills in.
    EXPECT_FLOAT_EQ(a.IK().LookAt().headWeight, 1.0f);
    EXPECT_FLOAT_EQ(a.IK().LookAt().clampWeight, 0.5f);
    runtime.Frame(0.02);
    ASSERT_EQ(handAtPassStart.size(), 4u);
    // Two passes per frame make index 2 the first pass of the second frame. It starts from the
    // animated goal again, so the (1, 2, 3) written in the frame before has not carried over.
    EXPECT_EQ(handAtPassStart[2], Vec3(0.4f, 1.0f, 0.5f));
    a.RemoveIKPassCallback(id);
    runtime.Frame(0.02);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(handAtPassStart.size(), 4u);
}

TEST_F(StateMachineFixture, ACopyPlaysTheSameControllerFromItsDefaults) {
    Animator& a = Make(OneTransition(R"({"to": "B", "conditions": [{"parameter": "Go", "mode": "if"}]})"));
    // The original is moved away from its defaults first, to state B with Go set, so that anything
    // wrongly carried into the copy would show.
    a.SetBool("Go", true);
    a.Advance(kDt);
    a.SetSpeed(2.0f);
    std::unique_ptr<Component> copy = a.Clone();
    // Clone returns the base type, so the cast also checks that the copy really is an animator. It
    // shares the controller and keeps the speed, but starts with fresh parameters and the default
    // state.
    auto* b = dynamic_cast<Animator*>(copy.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Controller(), a.Controller());
    EXPECT_FLOAT_EQ(b->Speed(), 2.0f);
    EXPECT_TRUE(b->IsInState(0, "A"));
    EXPECT_FALSE(b->GetBool("Go"));
}

}  // namespace

namespace {

TEST_F(StateMachineFixture, ResetToDefaultsExitsThePlayingStatesAndReentersTheDefaultAtTheNextUpdate) {
    Animator& a = Make(Format(R"({"parameters": [{0}], "layers": [{"name": "Base", "states": [
        {"name": "A", "length": 1, "loop": true, "behaviours": ["Rec"], "transitions": [
            {"to": "B", "conditions": [{"parameter": "Go", "mode": "if"}]}]},
        {"name": "B", "length": 1, "loop": true, "behaviours": ["Rec"]}]}]})",
                              kParameterList));
    std::vector<std::string> log;
    a.BindStateBehaviour("Rec", [&log](Animator&) { return std::make_shared<RecordingBehaviour>(log); });
    a.SetBool("Go", true);
    // One step does both: it enters A and, with Go already set, cuts to B.
    a.Advance(kDt);
    a.ResetToDefaults();
    // The default state is current right after the reset, but its enter call waits for the next
    // step, which is why the log ends with a second enter:A. Go is back to false, so that step
    // does not leave A again.
    EXPECT_TRUE(a.IsInState(0, "A"));
    EXPECT_FALSE(a.GetBool("Go"));
    a.Advance(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"enter:A", "exit:A", "enter:B", "exit:B", "enter:A"}));
}

TEST_F(StateMachineFixture, ReplacingTheControllerFromInsideItsOwnUpdateIsRefused) {
    Animator& a = Make(OneTransition(R"({"to": "B", "exitTime": 0.5})"));
    a.AddEventReceiver("unused", [] {});
    // The callback is added before the controller with an IK layer is set, and still runs on it:
    // callbacks belong to the animator and outlive a change of controller.
    a.AddIKPassCallback([&a](int) { a.SetController(nullptr); });
    auto withIK = AnimatorControllerLoader::Parse(R"({"parameters": [], "layers": [
        {"name": "Body", "ikPass": true, "states": [{"name": "A", "length": 1}]}]})", "ik.json");
    // This replacement is made between updates and is accepted. The one tried by the callback
    // comes while Advance is running its IK pass, so it is refused with a warning and the
    // controller stays as it was.
    a.SetController(withIK);
    a.Advance(kDt);
    EXPECT_EQ(a.Controller(), withIK);
    EXPECT_EQ(WarningsContaining("cannot be replaced during the animator's own update"), 1u);
}

}  // namespace
