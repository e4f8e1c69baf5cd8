// The six-axis joint: locked, limited and free axes, the soft linear limit changed at run time,
// limit springs, spring drives and their force cap, how near a limit the solver watches it, and
// connections kept through a copy.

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

TEST(Joint, ALimitSpringGivesPastTheLimitByTheLoadOverTheStiffness) {
    struct Case {
        float spring;  // N/m, 0 a hard stop
        float sag;     // m below the anchor at rest
    };
    // 1 kg on a 0.1 m limit: a spring of k lets it sink m g / k further.
    for (const Case c : {Case{0.0f, 0.1f}, Case{500.0f, 0.1f + 9.81f / 500.0f}, Case{1000.0f, 0.1f + 9.81f / 1000.0f}}) {
        PhysicsScene s;
        RigidBody& weight = s.DynamicBox(Vec3(0.0f), Vec3(0.2f));
        ConfigurableJoint& joint = Hang(weight, Vec3(0.0f));
        for (int axis = 0; axis < 3; ++axis) {
            joint.SetLinearMotion(axis, JointMotion::Limited);
            joint.SetAngularMotion(axis, JointMotion::Locked);
        }
        joint.SetLinearLimit(SoftJointLimit{0.1f, 0.0f, 0.0f});
        joint.SetLinearLimitSpring(SoftJointLimitSpring{c.spring, 2.0f * std::sqrt(c.spring)});
        s.Step(250);
        EXPECT_NEAR(-weight.Position().y, c.sag, 0.002f) << "spring " << c.spring;
        EXPECT_LT(std::abs(weight.Velocity().y), 0.01f) << "spring " << c.spring;
    }
}

TEST(Joint, AnAngularLimitSpringLetsALoadedArmSwingPastItsLimit) {
    // A 1 kg arm 1 m long along z, held at its root about x: gravity turns it down against a 10
    // degree limit. A spring of 50 N m/rad gives about m g r cos / k = 5 degrees more.
    for (const float spring : {0.0f, 50.0f}) {
        PhysicsScene s;
        RigidBody& arm = s.DynamicBox(Vec3(0.0f, 0.0f, 0.5f), Vec3(0.1f, 0.1f, 1.0f));
        ConfigurableJoint& joint = Hang(arm, Vec3(0.0f, 0.0f, -0.5f));
        for (int axis = 0; axis < 3; ++axis) joint.SetLinearMotion(axis, JointMotion::Locked);
        joint.SetAngularMotion(0, JointMotion::Limited);
        joint.SetAngularMotion(1, JointMotion::Locked);
        joint.SetAngularMotion(2, JointMotion::Locked);
        joint.SetLowAngularXLimit(SoftJointLimit{-10.0f, 0.0f, 0.0f});
        joint.SetHighAngularXLimit(SoftJointLimit{10.0f, 0.0f, 0.0f});
        joint.SetAngularXLimitSpring(SoftJointLimitSpring{spring, 2.0f * std::sqrt(spring * 0.25f)});
        s.Step(250);
        const Vec3 out = arm.Position() - Vec3(0.0f, 0.0f, 0.0f);
        const float down = std::atan2(-out.y, out.z) * kRad2Deg;
        const float expected = spring > 0.0f ? 10.0f + 9.81f * 0.5f * std::cos(15.0f * kDeg2Rad) / spring * kRad2Deg : 10.0f;
        EXPECT_NEAR(down, expected, 0.6f) << "spring " << spring;
    }
}

TEST(Joint, ASpringDrivePullsToTheTargetWithAtMostItsMaximumForce) {
    struct Case {
        float maximumForce;  // N
        float firstSpeed;    // m/s after one step from rest
    };
    // 2 kg pulled 0.3 m by a 200 N/m spring: 60 N, 0.6 m/s in the first 20 ms; capped at 10 N, 0.1 m/s.
    for (const Case c : {Case{kInfinity, 0.6f}, Case{10.0f, 0.1f}}) {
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
        drive.maximumForce = c.maximumForce;
        joint.SetYDrive(drive);
        joint.SetTargetPosition(Vec3(0.0f, 0.3f, 0.0f));
        s.Step();
        EXPECT_NEAR(mass.Velocity().y, c.firstSpeed, 0.05f) << "cap " << c.maximumForce;
        s.Step(300);
        EXPECT_NEAR(mass.Position().y, 0.3f, 0.01f) << "it gets there, cap " << c.maximumForce;
        EXPECT_LT(std::abs(mass.Velocity().y), 0.01f) << "and stays, cap " << c.maximumForce;
    }
}

TEST(Joint, AContactDistanceLeavesTheLimitOutUntilTheJointNearsIt) {
    // A wheel spun at 30 rad/s (34 degrees a step) about x on a +-90 degree limit. Watched all
    // the time, the limit holds it back before it arrives; engaged only 5 degrees out, the step
    // that carries it there overshoots and the limit brings it back.
    struct Result {
        float furthest = 0.0f;  // degrees
        float last = 0.0f;      // degrees after 10 steps
    };
    auto spin = [](float contactDistance) {
        PhysicsScene s;
        RigidBody& wheel = s.DynamicBox(Vec3(0.0f), Vec3(0.1f, 0.4f, 0.4f));
        wheel.SetUseGravity(false);
        ConfigurableJoint& joint = Hang(wheel, Vec3(0.0f));
        for (int axis = 0; axis < 3; ++axis) joint.SetLinearMotion(axis, JointMotion::Locked);
        joint.SetAngularMotion(0, JointMotion::Limited);
        joint.SetAngularMotion(1, JointMotion::Locked);
        joint.SetAngularMotion(2, JointMotion::Locked);
        joint.SetLowAngularXLimit(SoftJointLimit{-90.0f, 0.0f, contactDistance});
        joint.SetHighAngularXLimit(SoftJointLimit{90.0f, 0.0f, contactDistance});
        wheel.SetAngularVelocity(Vec3(30.0f, 0.0f, 0.0f));
        Result r;
        for (int i = 0; i < 10; ++i) {
            s.Step();
            const Vec3 forward = wheel.Rotation() * kForward;
            r.last = std::atan2(-forward.y, forward.z) * kRad2Deg;
            r.furthest = std::max(r.furthest, r.last);
        }
        return r;
    };
    const Result watched = spin(0.0f);
    const Result near = spin(5.0f);
    EXPECT_LT(watched.furthest, 90.5f);
    EXPECT_GT(near.furthest, 95.0f);
    EXPECT_LT(near.furthest, 90.0f + 35.0f) << "at most one step past";
    EXPECT_LT(near.last, 90.0f) << "back inside";
}

}  // namespace
