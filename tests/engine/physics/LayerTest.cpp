// Layer names, masks and the collision matrix.

#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/physics/PhysicsLayers.h"
#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

// Checks how layer names map to numbers, how names become masks, and how the world's layer matrix
// decides which bodies collide. The name tests share one registry, so a layer added there stays
// for later tests. The matrix tests build their own scenes and judge by the height a body has
// reached after a set number of steps.
TEST(Layers, BuiltInNames) {
    struct Case {
        const char* name;
        int layer;
    };
    for (const Case& c : {Case{"Default", 0}, Case{"Ignore Raycast", 2}, Case{"Ground", 8}, Case{"RagdollColliders", 9}}) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer);
        EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
    }
    EXPECT_EQ(LayerMask::NameToLayer("No Such Layer"), -1);
    EXPECT_EQ(LayerMask::LayerToName(40), "");
}

TEST(Layers, ContentAddsLayersByName) {
    PhysicsLayers& layers = PhysicsLayers::Instance();
    int bike = layers.Add("LayerTestBike");
    EXPECT_GE(bike, PhysicsLayers::kFirstContentLayer);
    EXPECT_EQ(layers.Add("LayerTestBike"), bike);
    EXPECT_EQ(LayerMask::NameToLayer("LayerTestBike"), bike);
    // Layer 8 already holds the name Ground, so 31 may not take it; 32 is past the last layer, 31.
    EXPECT_THROW(layers.Define(31, "Ground"), ArgumentError);
    EXPECT_THROW(layers.Define(32, "Beyond"), ArgumentError);
}

TEST(Layers, Masks) {
    EXPECT_EQ(LayerMask::GetMask({"Default", "Ground"}).Value(), (1u << 0) | (1u << 8));
    // An unknown name adds no bit, although NameToLayer gives -1 for it.
    EXPECT_EQ(LayerMask::GetMask({"Nope"}).Value(), 0u);
    EXPECT_FALSE(LayerMask::DefaultRaycastLayers().Contains(2));
    EXPECT_TRUE(LayerMask::DefaultRaycastLayers().Contains(0));
    EXPECT_TRUE(LayerMask::DefaultRaycastLayers().Contains(31));
    LayerMask notGround = LayerMask::EverythingExcept({"Ground"});
    EXPECT_FALSE(notGround.Contains(8));
    EXPECT_TRUE(notGround.Contains(9));
    EXPECT_FALSE(LayerMask::Everything().Contains(32));
}

TEST(Layers, MatrixSwitchChangesWhatCollides) {
    PhysicsScene s;
    const int ragdoll = PhysicsLayers::kRagdollColliders;
    const int ignore = PhysicsLayers::kIgnoreRaycast;
    SceneObject& floor = s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f), "Floor");
    floor.SetLayer(ignore);
    RigidBody& limb = s.DynamicSphere(Vec3(0.0f, 0.5f, 0.0f), 0.5f, 1.0f, "Limb");
    limb.Object().SetLayer(ragdoll);
    s.world.IgnoreLayerCollision(ragdoll, ignore, true);
    // Set as (ragdoll, ignore) and read as (ignore, ragdoll): the matrix is symmetric.
    EXPECT_TRUE(s.world.GetIgnoreLayerCollision(ignore, ragdoll));
    EXPECT_FALSE(s.world.CollisionMask(ragdoll).Contains(ignore));
    // The sphere starts touching the floor's top at y = 0; 20 steps are 0.4 s, a fall of about
    // 0.82 m, to y near -0.32.
    s.Step(20);
    EXPECT_LT(limb.Position().y, 0.0f);  // falls through the floor

    // Back up, the matrix switched on, and it lands.
    limb.GetTransform().SetPosition(Vec3(0.0f, 2.0f, 0.0f));
    // Writing the transform keeps the velocity, so the speed gained in the fall is cleared here.
    limb.SetVelocity(Vec3(0.0f));
    s.world.IgnoreLayerCollision(ragdoll, ignore, false);
    s.Step(100);
    EXPECT_NEAR(limb.Position().y, 0.5f, 0.01f);

    // Switched off while resting on the floor: the stale contact must not hold it up.
    s.world.IgnoreLayerCollision(ragdoll, ignore, true);
    s.Step(20);
    EXPECT_LT(limb.Position().y, 0.0f);
}

TEST(Layers, LayerOfItsOwnCollidesWithItself) {
    PhysicsScene s;
    const int ragdoll = PhysicsLayers::kRagdollColliders;
    RigidBody& a = s.DynamicSphere(Vec3(0.0f, 0.0f, 0.0f), 0.5f, 1.0f, "A");
    RigidBody& b = s.DynamicSphere(Vec3(0.0f, 3.0f, 0.0f), 0.5f, 1.0f, "B");
    a.SetKinematic(true);
    a.Object().SetLayer(ragdoll);
    b.Object().SetLayer(ragdoll);
    // Leaving out the third argument ignores the pair. If they collided, b would meet the fixed a
    // at y = 1; 60 steps let it fall about 7.2 m.
    s.world.IgnoreLayerCollision(ragdoll, ragdoll);
    s.Step(60);
    EXPECT_LT(b.Position().y, 0.0f);
}

}  // namespace
