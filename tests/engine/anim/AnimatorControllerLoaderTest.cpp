/*
 * Feeds controller JSON to the loader and checks both outcomes: a DataError whose message names
 * the source, the element and the problem, or a controller with its defaults filled in and its
 * names turned into indices. The malformed texts sit in one table and go through one loop, so a
 * new case needs only a row. No runtime or animator takes part, because loading alone has to find
 * these faults.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"

using namespace engine;

namespace {

// A valid controller with one hole, {0}, into which each case puts its fault.
std::string WithState(const std::string& stateBody) {
    // The body lands in the second state, so its errors carry the path layers[0] / states[1]
    // "Run". The four parameters cover one type each, which lets a case pair a condition mode with
    // a type it doesn't suit. For example, the body "length": 0 gives {"name": "Run", "length":
    // 0}; the other braces are JSON and have to come out of Format unchanged.
    return Format(R"({"parameters": [{"name": "Speed", "type": "float"}, {"name": "Go", "type": "bool"},
        {"name": "Jump", "type": "trigger"}, {"name": "Gear", "type": "int"}],
      "layers": [{"name": "Base", "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Run", {0}}]}]})",
                  stateBody);
}

// One bad controller and what its error has to say. A row may give just the problem, or the path
// to the element as well where that matters.
struct MalformedCase {
    std::string text;
    const char* expected;  // a fragment of the message, after "broken.json: "
};

TEST(AnimatorControllerLoader, MalformedControllersNameTheElementAndTheProblem) {
    // Some rows hold a second fault and so also fix the order of the checks. The four bad
    // parameter rows have an empty "layers" list, yet the parameter has to be reported first. The
    // "exitTim" row has neither a condition nor an exit time, yet the unknown key must be named,
    // which points straight at the misspelling.
    const MalformedCase cases[] = {
        {"{\"layers\": [", "not valid JSON"},
        {"[]", "expected an object"},
        {R"({"parameters": []})", "missing \"layers\""},
        {R"({"parameters": [], "layers": []})", "\"layers\" must hold at least one layer"},
        {R"({"parameters": [], "layers": [{"name": "Base", "states": [{"name": "A", "length": 1}]}], "version": 2})",
         "unknown key \"version\""},
        {R"({"parameters": [{"name": "X", "type": "float"}, {"name": "X", "type": "bool"}], "layers": []})",
         "parameters[1] \"X\": parameter \"X\" is declared twice"},
        {R"({"parameters": [{"name": "X", "type": "double"}], "layers": []})", "unknown parameter type \"double\""},
        {R"({"parameters": [{"name": "X", "type": "int", "default": 1.5}], "layers": []})", "must be a whole number"},
        {R"({"parameters": [{"name": "X", "type": "trigger", "default": true}], "layers": []})", "a trigger has no \"default\""},
        {R"({"parameters": [], "layers": [{"name": "Base", "defaultState": "Nope", "states": [{"name": "A", "length": 1}]}]})",
         "layers[0] \"Base\": \"defaultState\" names unknown state \"Nope\""},
        {R"({"parameters": [], "layers": [{"name": "Base", "states": [{"name": "A", "length": 1}, {"name": "A", "length": 1}]}]})",
         "states[1] \"A\": state \"A\" is declared twice in this layer"},
        {WithState(R"("length": 0)"), "states[1] \"Run\": \"length\" must be at least"},
        {WithState(R"("loop": true)"), "states[1] \"Run\": missing \"length\""},
        {WithState(R"("length": "long")"), "\"length\" must be a number"},
        {WithState(R"("length": 1, "speedParameter": "Go")"), "\"speedParameter\" must name a float parameter; \"Go\" is a bool"},
        {WithState(R"("length": 1, "cycleOffsetParameter": "Phase")"), "\"cycleOffsetParameter\" names unknown parameter \"Phase\""},
        {WithState(R"("length": 1, "events": [{"time": 1.5, "function": "AddGear"}])"),
         "states[1] \"Run\" / events[0]: \"time\" must be a normalised time within 0..1"},
        {WithState(R"("length": 1, "events": [{"time": 0.5}])"), "events[0]: missing \"function\""},
        {WithState(R"("length": 1, "poseParameters": ["Sped"])"), "\"poseParameters\" names unknown parameter \"Sped\""},
        {WithState(R"("length": 1, "transitions": [{"to": "Walk", "exitTime": 1}])"),
         "layers[0] \"Base\" / states[1] \"Run\" / transitions[0]: \"to\" names unknown state \"Walk\""},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle"}])"), "a transition needs a condition or an exit time"},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "exitTim": 1}])"), "transitions[0]: unknown key \"exitTim\""},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "exitTime": -1}])"), "\"exitTime\" must not be negative"},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "exitTime": 1, "duration": -0.1}])"),
         "\"duration\" must not be negative"},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "exitTime": 1, "canTransitionToSelf": true}])"),
         "unknown key \"canTransitionToSelf\""},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Sped", "mode": "greater", "threshold": 1}]}])"),
         "transitions[0] / conditions[0]: unknown parameter \"Sped\""},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Speed", "mode": "equals", "threshold": 1}]}])"),
         "mode \"equals\" does not apply to the float parameter \"Speed\" (a float is compared with greater or less)"},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Go", "mode": "greater", "threshold": 0}]}])"),
         "mode \"greater\" does not apply to the bool parameter \"Go\""},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Speed", "mode": "less"}]}])"),
         "conditions[0]: missing \"threshold\""},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Go", "mode": "if", "threshold": 1}]}])"),
         "mode \"if\" takes no \"threshold\""},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Gear", "mode": "equals", "threshold": 2.5}]}])"),
         "\"threshold\" of an int comparison must be a whole number"},
        {WithState(R"("length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Go", "mode": "iff"}]}])"),
         "unknown mode \"iff\""},
        {WithState(R"("length": 1, "behaviours": [""])"), "behaviours[0]: a behaviour must be named by a non-empty text"},
    };
    for (const MalformedCase& c : cases) {
        // Adds the JSON text to a failure, since the rows share the same checks and couldn't be
        // told apart otherwise.
        SCOPED_TRACE(c.text);
        try {
            AnimatorControllerLoader::Parse(c.text, "broken.json");
            // ADD_FAILURE records the failure and goes on, so one text that loads doesn't hide the
            // results of the rows after it.
            ADD_FAILURE() << "loaded without error";
        } catch (const DataError& e) {
            const std::string message = e.what();
            // With a start position of 0, rfind can match only at the very beginning, so this
            // checks that the message starts with the source name given to Parse.
            EXPECT_EQ(message.rfind("broken.json: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

// A file that can't be read is reported through the same exception type as bad content, so a
// caller can handle both in one place. The path has to appear in the message as it was passed in.
TEST(AnimatorControllerLoader, AMissingFileIsADataErrorNamingIt) {
    try {
        AnimatorControllerLoader::LoadFile("no-such-dir/Missing.json");
        ADD_FAILURE() << "loaded without error";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-dir/Missing.json: the animator controller cannot be read"), std::string::npos) << e.what();
    }
}

TEST(AnimatorControllerLoader, DefaultsAndResolvedNames) {
    // The text leaves out the controller's name, the layer weight, the IK pass and the
    // transition's exit time and duration, so that their defaults can be read back. Its "comment"
    // keys, one at the top and one inside a condition, must load although other unknown keys are
    // errors.
    auto c = AnimatorControllerLoader::Parse(
        R"({"comment": "comments are allowed anywhere",
            "parameters": [{"name": "Jump", "type": "trigger"}, {"name": "Mult", "type": "float", "default": 2}],
            "layers": [{"name": "Base", "defaultState": "B", "states": [
              {"name": "A", "length": 0.5, "events": [{"time": 0.9, "function": "Late"}, {"time": 0.1, "function": "Early"}],
               "transitions": [{"to": "B", "conditions": [{"parameter": "Jump", "mode": "if", "comment": "a trigger"}]}]},
              {"name": "B", "length": 2, "loop": true, "speedParameter": "Mult", "pose": "Clip/B", "poseParameters": ["Mult"]}]}]})",
        "Named.json");
    EXPECT_EQ(c->name, "Named");  // from the file name when the file gives none
    ASSERT_EQ(c->layers.size(), 1u);
    const AnimatorLayer& layer = c->layers[0];
    // B is the second state, so this index differs from the 0 that a layer would get from simply
    // starting in its first state.
    EXPECT_EQ(layer.defaultState, 1);
    EXPECT_FLOAT_EQ(layer.weight, 1.0f);
    EXPECT_FALSE(layer.ikPass);
    const AnimatorState& a = layer.states[0];
    ASSERT_EQ(a.events.size(), 2u);
    // The file lists Late at 0.9 before Early at 0.1, so file order would fail here.
    EXPECT_EQ(a.events[0].function, "Early");  // sorted by time
    ASSERT_EQ(a.transitions.size(), 1u);
    const AnimatorTransition& t = a.transitions[0];
    EXPECT_EQ(t.target, 1);
    // A transition may go without an exit time as long as it has a condition, as this one does.
    EXPECT_FALSE(t.hasExitTime);
    EXPECT_FLOAT_EQ(t.duration, 0.0f);
    EXPECT_TRUE(t.fixedDuration);
    ASSERT_EQ(t.conditions.size(), 1u);
    // The same "if" has its own mode for a trigger, so the loader must look up the parameter's
    // type before it can settle the mode.
    EXPECT_EQ(t.conditions[0].mode, ConditionMode::Trigger);  // "if" on a trigger
    const AnimatorState& b = layer.states[1];
    // Mult is declared after Jump and so has index 1. The speed and the pose parameters both refer
    // to it by that index, not by name.
    EXPECT_EQ(b.speedParameter, 1);
    EXPECT_EQ(b.pose, "Clip/B");
    EXPECT_EQ(b.poseParameters, (std::vector<int>{1}));
    // The file gives the default as a whole number, which a float parameter has to accept.
    EXPECT_FLOAT_EQ(c->parameters[1].defaultFloat, 2.0f);
}

}  // namespace
