/*
 * Checks version comparison and the two helpers that put an object into a chosen scene. Versions
 * are compared number by number over the parts of the first one, and malformed text raises an
 * ArgumentError. The scene tests load two scenes and keep the first active, so an object that
 * lands in the second was placed there by the helper. SceneProbe records the scene name at
 * creation, which tells a copy made in the target scene from one moved there afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Errors.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/utilities/Utils.h"

using namespace Scripts::Utilities;
using namespace engine;

namespace {

TEST(CompareVersions, OrdersPartByPartAsNumbers) {
    struct Case {
        const char* first;
        const char* second;
        int expected;
    };
    // The first version sets how many parts count: 1.2 against 1.2.7 stops after two and gives 0.
    // Parts are numbers and not text, so 10 is above 9, and leading zeros or a plus sign make no
    // difference.
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"1.9", "1.10", -1}, {"1.2", "1.2", 0},     {"1.2", "1.2.7", 0},
        {"0.1.0", "0.1.0", 0}, {"2", "10", -1},  {"1.0.1", "1.0.0", 1}, {"01.2", "1.2", 0},
        {"+1", "1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::CompareVersions(c.first, c.second), c.expected) << c.first << " vs " << c.second;
    }
}

TEST(CompareVersions, MalformedInputIsAnArgumentError) {
    struct Case {
        const char* first;
        const char* second;
    };
    // Swapping 1.2 and 1.2.3 turns an equal result into an error, so the order of arguments
    // matters. Empty parts, spaces and doubled signs are rejected, and 99999999999 does not fit a
    // 32-bit int.
    const Case cases[] = {
        {"1.2.3", "1.2"},  // the second has fewer parts
        {"1.a", "1.0"},    {"1.0", "1.x"}, {"1..2", "1.0.2"}, {"", "1"}, {"1.", "1.0"},
        {" 1", "1"},       {"1.0", "1.0.b"},  // a bad part beyond the first's length still fails
        {"1.+-2", "1.2"},  {"99999999999", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(Utils::CompareVersions(c.first, c.second), ArgumentError) << c.first << " vs " << c.second;
    }
}

TEST(CompareVersions, ErrorNamesTheVersion) {
    try {
        Utils::CompareVersions("1.a", "1.0");
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("1.a"), std::string::npos) << e.what();
    }
}

// Remembers the scene it was in when it was created.
class SceneProbe : public CopyableComponent<SceneProbe> {
public:
    std::string createdIn;

protected:
    // The name is stored once, so moving the object later would not change it.
    void OnCreate() override { createdIn = Object().GetScene().Name(); }
};

struct SceneFixture : ::testing::Test {
    Runtime runtime;
    SceneFixture() {
        // Registering lets LoadScene find these by name and gives them distinct build indices.
        // Scenes made with CreateScene have none.
        runtime.Scenes().Register("Init", nullptr);
        runtime.Scenes().Register("Park", nullptr);
    }
};

TEST_F(SceneFixture, ObjectGoesToATargetWithAnotherBuildIndex) {
    Scene& init = runtime.Scenes().LoadScene("Init");
    Scene& park = runtime.Scenes().LoadScene("Park", LoadMode::Additive);
    // The additive load leaves Init active, so the target and the active scene really differ in
    // the next call.
    ASSERT_EQ(runtime.Scenes().ActiveScene(), &init);
    SceneObject& o = Utils::CreateObjectInScene("HeadTarget", park);
    EXPECT_EQ(&o.GetScene(), &park);
    EXPECT_EQ(o.Name(), "HeadTarget");
    EXPECT_TRUE(o.Components().empty());
    EXPECT_EQ(&Utils::CreateObjectInScene("Other", init).GetScene(), &init);
}

TEST_F(SceneFixture, TwoScenesWithoutABuildIndexCountAsTheSame) {
    Scene& a = runtime.Scenes().CreateScene("A");
    Scene& b = runtime.Scenes().CreateScene("B");
    ASSERT_EQ(runtime.Scenes().ActiveScene(), &a);
    SceneObject& o = Utils::CreateObjectInScene("x", b);
    // The helper tells scenes apart by build index. Neither of these has one, so B passes for the
    // active scene and the object stays in A.
    EXPECT_EQ(&o.GetScene(), &a);
}

TEST_F(SceneFixture, CopyOfATemplateGoesToTheTargetScene) {
    Scene& init = runtime.Scenes().LoadScene("Init");
    Scene& park = runtime.Scenes().LoadScene("Park", LoadMode::Additive);
    SceneObject& original = init.CreateObject("Spring");
    original.CreateChild("Body");
    original.AddComponent<SceneProbe>();
    SceneObject& copy = Utils::InstantiateObjectInScene(original, park);
    EXPECT_EQ(&copy.GetScene(), &park);
    ASSERT_EQ(copy.Children().size(), 1u);
    // The child has to follow its parent; an object tree does not span two scenes.
    EXPECT_EQ(&copy.Children()[0]->GetScene(), &park);
    ASSERT_NE(copy.GetComponent<SceneProbe>(), nullptr);
    // The creation hook of the copy ran when it was already in Park. Copying first and moving
    // afterwards would have recorded Init.
    EXPECT_EQ(copy.GetComponent<SceneProbe>()->createdIn, "Park");
    EXPECT_EQ(&Utils::InstantiateObjectInScene(original, init).GetScene(), &init);
}

}  // namespace
