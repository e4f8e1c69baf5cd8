/*
 * Checks what reading an input definition accepts, what it keeps and how it reports faults. A
 * table of broken definitions feeds one parameterised test, which reads and installs each text and
 * looks in the error message for the file name and the row's own fragments. Two plain tests then
 * cover a file that cannot be found and the order of a good definition. Wording outside the
 * fragments is free to change.
 */
#include <gtest/gtest.h>

#include "tests/engine/input/InputTestSupport.h"
#include "engine/core/Errors.h"

namespace {

using loamline::test::OneMap;

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct BadDefinition {
    const char* name;
    std::string text;
    std::vector<std::string> fragments;  // each must appear in the message
};

// Holds no state of its own; it only ties the table's rows to the test body.
class MalformedDefinitionTest : public ::testing::TestWithParam<BadDefinition> {};

TEST_P(MalformedDefinitionTest, FailsNamingFileElementAndFault) {
    const BadDefinition& c = GetParam();
    engine::InputSystem system;
    try {
        // Reading and installing both sit inside the try, so a fault counts whichever of the two
        // steps raises it.
        system.SetActions(engine::ParseInputDefinition(system, c.text, "Inputs.json"));
        // FAIL returns from the test, so with the default settings it does not end up in the catch
        // below. An exception of another type escapes the catch and fails the test too.
        FAIL() << "no error for " << c.name;
    } catch (const engine::DataError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("Inputs.json"), std::string::npos) << message;
        for (const std::string& fragment : c.fragments) EXPECT_NE(message.find(fragment), std::string::npos) << message;
    }
}

// A valid button action for rows whose fault lies in a binding, so that the action list cannot be
// the cause of the error.
const std::string kA = R"j([{"name":"A","type":"Button"}])j";

// Each row breaks one thing and expects the message to say where. Elements are named by index
// counted from 0, as in "bindings[0]", or by name where they have one, as in "map \"M\"". The
// duplicate action is reported at actions[1], the second of the pair, since the first was fine
// when read. Rows about processors and interactions name the action as well. To add a row, keep
// the rest of its text valid; otherwise another fault may be reported first.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDefinitionTest,
    ::testing::Values(
        BadDefinition{"NotJson", "{\"maps\": [", {"not valid JSON"}},
        BadDefinition{"NoMaps", "{}", {"definition", "\"maps\""}},
        BadDefinition{"MapWithoutName", R"j({"maps":[{"actions":[],"bindings":[]}]})j", {"maps[0]", "\"name\""}},
        BadDefinition{"MissingBindings", R"j({"maps":[{"name":"M","actions":[]}]})j", {"map \"M\"", "\"bindings\""}},
        BadDefinition{"ActionWithoutType", OneMap(R"j([{"name":"A"}])j", "[]"), {"actions[0]", "\"type\""}},
        BadDefinition{"UnknownType", OneMap(R"j([{"name":"A","type":"Trigger"}])j", "[]"), {"action \"A\"", "Trigger"}},
        BadDefinition{"DuplicateAction", OneMap(R"j([{"name":"A","type":"Button"},{"name":"A","type":"Button"}])j", "[]"),
                      {"actions[1]", "already defined"}},
        BadDefinition{"BindingWithoutPath", OneMap(kA, R"j([{"action":"A"}])j"), {"bindings[0]", "\"path\""}},
        BadDefinition{"BindingToUnknownAction", OneMap(kA, R"j([{"path":"<Keyboard>/q","action":"B"}])j"),
                      {"bindings[0]", "no action \"B\""}},
        BadDefinition{"UnknownLayout", OneMap(kA, R"j([{"path":"<Joystick>/trigger","action":"A"}])j"),
                      {"bindings[0]", "Joystick"}},
        BadDefinition{"UnknownControl", OneMap(kA, R"j([{"path":"<Keyboard>/notAKey","action":"A"}])j"),
                      {"bindings[0]", "notAKey"}},
        BadDefinition{"UnknownProcessor",
                      OneMap(R"j([{"name":"A","type":"PassThrough","processors":"Squash"}])j",
                             R"j([{"path":"<Keyboard>/q","action":"A"}])j"),
                      {"action \"A\"", "Squash"}},
        BadDefinition{"UnknownInteraction",
                      OneMap(kA, R"j([{"path":"<Keyboard>/q","action":"A","interactions":"DoubleSlowTap"}])j"),
                      {"action \"A\"", "binding 0", "DoubleSlowTap"}},
        BadDefinition{"UnknownParameter",
                      OneMap(kA, R"j([{"path":"<Keyboard>/q","action":"A","interactions":"Tap(delay=2)"}])j"),
                      {"Tap", "delay"}},
        BadDefinition{"PartWithoutComposite",
                      OneMap(kA, R"j([{"name":"up","path":"<Keyboard>/w","action":"A","isPartOfComposite":true}])j"),
                      {"bindings[0]", "follow a composite"}},
        BadDefinition{"UnknownPart",
                      OneMap(R"j([{"name":"A","type":"PassThrough"}])j",
                             R"j([{"path":"1DAxis","action":"A","isComposite":true},
                                 {"name":"sideways","path":"<Keyboard>/w","isPartOfComposite":true}])j"),
                      {"sideways"}},
        BadDefinition{"CompositeWithoutParts",
                      OneMap(R"j([{"name":"A","type":"PassThrough"}])j",
                             R"j([{"path":"1DAxis","action":"A","isComposite":true}])j"),
                      {"no parts"}},
        BadDefinition{"WrongFieldType", OneMap(R"j([{"name":"A","type":"Button","initialStateCheck":"yes"}])j", "[]"),
                      {"initialStateCheck", "true or false"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened gives the same error type as a malformed one, so a caller needs
// only one catch for both.
TEST(InputDefinitionTest, MissingFileFailsNamingIt) {
    engine::InputSystem system;
    try {
        engine::LoadInputDefinition(system, "no-such-folder/Missing.json");
        FAIL();
    } catch (const engine::DataError& error) {
        EXPECT_NE(std::string(error.what()).find("Missing.json"), std::string::npos);
    }
}

TEST(InputDefinitionTest, KeepsOrderOfMapsActionsAndBindings) {
    engine::InputSystem system;
    // The asset is never installed in the system; maps, actions and bindings can be looked up
    // right after reading.
    auto asset = engine::ParseInputDefinition(
        system,
        R"j({"name":"X","maps":[{"name":"One","actions":[{"name":"B","type":"Button"},{"name":"A","type":"Button"}],
            "bindings":[{"path":"<Keyboard>/w","action":"A"},{"path":"<Keyboard>/q","action":"B"},
                        {"path":"<Keyboard>/e","action":"A"}]},
           {"name":"Two","actions":[],"bindings":[]}]})j",
        "x.json");
    // ASSERT stops the test here if the count is wrong, before the indexing below could run past
    // the end.
    ASSERT_EQ(asset->Maps().size(), 2u);
    // B is written before A in the text, so a list sorted by name would fail here.
    EXPECT_EQ(asset->Maps()[0]->Actions()[0]->Name(), "B");
    // The binding for B stands between the two for A. Picking out one action's bindings must skip
    // it and still keep w before e.
    const auto& bindings = asset->FindAction("One/A")->Bindings();
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].path, "<Keyboard>/w");
    EXPECT_EQ(bindings[1].path, "<Keyboard>/e");
}

}  // namespace
