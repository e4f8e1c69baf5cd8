// The six-axis joint: locked, limited and free axes, the soft linear limit changed at run time,
// spring drives, and connections kept through a copy.

#include <gtest/gtest.h>

#include "engine/physics/ConfigurableJoint.h"
#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

ConfigurableJoint& Hang(RigidBody& body, const Vec3& anchor) {
    auto& joint = body.Object().AddComponent<ConfigurableJoint>();
    joint.SetAnchor(anchor);
    return joint;
}

TEST(Joint, LockedPositionMakesAPendulum) {
    PhysicsScene s;
    RigidBody& bob = s.DynamicSphere(Vec3(0.0f), 0.1f);
    bob.SetAngularDrag(0.0f);
    ConfigurableJoint& joint = Hang(bob, Vec3(0.0f, 1.0f, 0.0f));
    for (int axis = 0; axis < 3; ++axis) joint.SetLinearMotion(axis, JointMotion::Locked);
    bob.SetVelocity(Vec3(2.0f, 0.0f, 0.0f));
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 150; ++i) {
        s.Step();
        float distance = glm::distance(bob.Position(), Vec3(0.0f, 1.0f, 0.0f));
        EXPECT_NEAR(distance, 1.0f, 0.01f) << "step " << i;
        lowest = std::min(lowest, bob.Position().x);
        highest = std::max(highest, bob.Position().x);
    }
    EXPECT_TRUE(joint.IsBuilt());
    EXPECT_EQ(joint.ConnectedAnchor(), Vec3(0.0f, 1.0f, 0.0f));
    // It swings both ways: energy 1/2 v^2 = g h lifts it h = 0.2 m, |x| = sqrt(1 - 0.8^2) = 0.6 m.
    EXPECT_NEAR(highest, 0.6f, 0.05f);
    EXPECT_NEAR(lowest, -0.6f, 0.05f);
}

TEST(Joint, SoftLinearLimitIsReadAndWrittenAtRunTime) {
    PhysicsScene s;
    RigidBody& rider = s.DynamicBox(Vec3(0.0f), Vec3(0.2f));
    ConfigurableJoint& joint = Hang(rider, Vec3(0.0f));
    for (int axis = 0; axis < 3; ++axis) {
        joint.SetLinearMotion(axis, JointMotion::Limited);
        joint.SetAngularMotion(axis, JointMotion::Locked);
    }
    SoftJointLimit limit = joint.LinearLimit();
    limit.limit = 0.2f;
    joint.SetLinearLimit(limit);
    s.Step(100);
    EXPECT_NEAR(rider.Position().y, -0.2f, 0.01f);
    EXPECT_NEAR(rider.Position().x, 0.0f, 1e-4f);

    limit = joint.LinearLimit();
    EXPECT_EQ(limit.limit, 0.2f);
    limit.limit = 0.1f;
    joint.SetLinearLimit(limit);
    EXPECT_EQ(joint.LinearLimit().limit, 0.1f);
    s.Step(50);
    EXPECT_NEAR(rider.Position().y, -0.1f, 0.01f);
}

TEST(Joint, SpringDrivePullsToTheTarget) {
    PhysicsScene s;
    RigidBody& mass = s.DynamicBox(Vec3(0.0f), Vec3(0.2f), 2.0f);
    mass.SetUseGravity(false);
    ConfigurableJoint& joint = Hang(mass, Vec3(0.0f));
    joint.SetLinearMotion(0, JointMotion::Locked);
    joint.SetLinearMotion(2, JointMotion::Locked);
    for (int axis = 0; axis < 3; ++axis) joint.SetAngularMotion(axis, JointMotion::Locked);
    JointDrive drive;
    drive.positionSpring = 200.0f;
    drive.positionDamper = 40.0f;  // 2 sqrt(k m): critical
    joint.SetYDrive(drive);
    joint.SetTargetPosition(Vec3(0.0f, 0.3f, 0.0f));
    s.Step(200);
    EXPECT_NEAR(mass.Position().y, 0.3f, 0.01f);
    EXPECT_LT(std::abs(mass.Velocity().y), 0.01f);
}

TEST(Joint, ConnectsTwoBodiesAndSurvivesACopy) {
    PhysicsScene s;
    SceneObject& rig = s.scene.CreateObject("Rig");
    rig.SetActive(false);
    RigidBody& outer = rig.AddComponent<RigidBody>();
    outer.SetKinematic(true);
    rig.AddComponent<SphereCollider>().SetRadius(0.1f);
    SceneObject& inner = rig.CreateChild("Inner");
    inner.transform.SetLocalPosition(Vec3(0.0f, -0.5f, 0.0f));
    inner.AddComponent<RigidBody>();
    inner.AddComponent<SphereCollider>().SetRadius(0.1f);
    auto& joint = inner.AddComponent<ConfigurableJoint>();
    joint.SetConnectedBody(&outer);
    for (int axis = 0; axis < 3; ++axis) joint.SetLinearMotion(axis, JointMotion::Locked);

    SceneObject& copy = s.runtime.Scenes().Instantiate(rig, s.scene);
    copy.SetActive(true);
    auto* copiedJoint = copy.Children()[0]->GetComponent<ConfigurableJoint>();
    ASSERT_NE(copiedJoint, nullptr);
    EXPECT_EQ(copiedJoint->ConnectedBody(), copy.GetComponent<RigidBody>());
    s.Step(50);
    // The inner body hangs 0.5 m under the kinematic outer one, which stays put.
    EXPECT_NEAR(glm::distance(copy.Children()[0]->transform.Position(), copy.transform.Position()), 0.5f, 0.01f);
    EXPECT_EQ(copy.transform.Position(), Vec3(0.0f));
}

TEST(Joint, DestroyingTheConnectedBodyUnbuildsTheJoint) {
    PhysicsScene s;
    RigidBody& anchor = s.DynamicBox(Vec3(0.0f, 1.0f, 0.0f), Vec3(0.2f), 1.0f, "Anchor");
    anchor.SetKinematic(true);
    RigidBody& bob = s.DynamicSphere(Vec3(0.0f), 0.1f);
    ConfigurableJoint& joint = Hang(bob, Vec3(0.0f));
    joint.SetConnectedBody(&anchor);
    for (int axis = 0; axis < 3; ++axis) joint.SetLinearMotion(axis, JointMotion::Locked);
    s.Step(5);
    EXPECT_TRUE(joint.IsBuilt());
    EXPECT_NEAR(bob.Position().y, 0.0f, 0.01f);
    anchor.SetEnabled(false);
    s.Step(20);
    EXPECT_FALSE(joint.IsBuilt());
    EXPECT_LT(bob.Position().y, -0.5f);
}

}  // namespace
