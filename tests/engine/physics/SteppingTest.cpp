// How the world steps: once per fixed step, manual stepping, gravity, determinism, spin limits in
// a step solved in parts, the centre of mass, kinematic moves and teleports, and taking things out
// of the world.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

TEST(Stepping, OneWorldStepPerFixedStep) {
    PhysicsScene s;
    EXPECT_EQ(s.world.Gravity(), Vec3(0.0f, -9.81f, 0.0f));
    // 0.05 s frames at a 0.02 s step: 2, 3, 2, 3... steps per frame pair, 5 steps per 0.1 s.
    for (int i = 0; i < 10; ++i) s.runtime.Frame(0.05);
    EXPECT_EQ(s.world.StepCount(), s.runtime.GetTime().StepCount());
    EXPECT_EQ(s.world.StepCount(), 25);
}

TEST(Stepping, ManualSteppingFreezesTheWorld) {
    PhysicsScene s;
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 10.0f, 0.0f), 0.5f);
    s.Step(5);
    Vec3 before = ball.GetTransform().Position();
    Vec3 velocity = ball.Velocity();
    s.world.SetAutoSimulation(false);
    s.Step(50);
    EXPECT_EQ(ball.GetTransform().Position(), before);
    EXPECT_EQ(ball.Velocity(), velocity);
    EXPECT_EQ(s.world.StepCount(), 5);
    // A hand-made step still advances it.
    s.world.Simulate(0.02f);
    EXPECT_LT(ball.GetTransform().Position().y, before.y);
    s.world.SetAutoSimulation(true);
    s.Step();
    EXPECT_EQ(s.world.StepCount(), 7);
}

TEST(Stepping, GravityCanBeChanged) {
    PhysicsScene s;
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f), 0.5f);
    RigidBody& floating = s.DynamicSphere(Vec3(5.0f, 0.0f, 0.0f), 0.5f);
    floating.SetUseGravity(false);
    s.world.SetGravity(Vec3(1.0f, 0.0f, 0.0f));
    s.Step(10);
    EXPECT_NEAR(ball.Velocity().x, 0.2f, 1e-5f);
    EXPECT_EQ(floating.Velocity(), Vec3(0.0f));
}

// A small pile-up: crates tumbling onto each other and a ramp, a ball rolling between them.
std::vector<float> RunScenario() {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 40.0f));
    SceneObject& ramp = s.StaticBox(Vec3(0.0f, 0.5f, 3.0f), Vec3(4.0f, 0.2f, 4.0f), "Ramp");
    ramp.transform.SetRotation(Euler(20.0f, 0.0f, 0.0f));
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 6; ++i) {
        RigidBody& crate = s.DynamicBox(Vec3(0.3f * i, 1.0f + 0.9f * i, 2.0f + 0.1f * i), Vec3(0.8f), 3.0f);
        crate.GetTransform().SetRotation(Euler(10.0f * i, 7.0f * i, 3.0f));
        bodies.push_back(&crate);
    }
    RigidBody& ball = s.DynamicSphere(Vec3(-1.0f, 3.0f, 2.0f), 0.4f);
    ball.SetVelocity(Vec3(2.0f, 0.0f, 0.5f));
    bodies.push_back(&ball);
    std::vector<float> trace;
    for (int step = 0; step < 150; ++step) {
        s.Step();
        if (step % 10 == 0) bodies[step / 10 % bodies.size()]->AddForce(Vec3(30.0f, 50.0f, 0.0f), ForceMode::Impulse);
        for (RigidBody* b : bodies) {
            Vec3 p = b->GetTransform().Position();
            Quat q = b->GetTransform().Rotation();
            trace.insert(trace.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
    }
    return trace;
}

TEST(Stepping, SameScenarioTwiceIsBitIdentical) {
    std::vector<float> first = RunScenario();
    std::vector<float> second = RunScenario();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// A crate spun up by a steady 15 rad/s^2, its spin limited to 1 rad/s: with the step solved in
// four parts no part starts faster than the limit, so no step ends more than a part's gain
// (0.075 rad/s) past it; held once a step, every step ends a whole step's gain (0.3 rad/s) past it.
TEST(Stepping, ASpinLimitHoldsInEveryPartOfAStepInParts) {
    for (int parts : {1, 4}) {
        PhysicsScene s;
        s.world.SetSubsteps(parts);
        RigidBody& crate = s.DynamicBox(Vec3(0.0f), Vec3(0.5f));
        crate.SetAngularDrag(0.0f);
        crate.SetMaxAngularVelocity(1.0f);
        float fastest = 0.0f;
        for (int i = 0; i < 20; ++i) {
            crate.AddTorque(Vec3(0.0f, 15.0f, 0.0f), ForceMode::Acceleration);
            s.Step();
            fastest = std::max(fastest, Magnitude(crate.AngularVelocity()));
        }
        EXPECT_NEAR(fastest, parts == 1 ? 1.3f : 1.075f, 0.01f) << parts << " parts";
    }
}

TEST(CentreOfMass, ShiftKeepsTheTransformAndMovesThePivot) {
    PhysicsScene s;
    RigidBody& body = s.DynamicBox(Vec3(0.0f, 5.0f, 0.0f), Vec3(2.0f, 0.2f, 0.2f));
    body.SetUseGravity(false);
    body.SetAngularDrag(0.0f);
    s.Step();
    EXPECT_EQ(body.CenterOfMass(), Vec3(0.0f));

    body.SetCenterOfMass(Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.Position(), Vec3(0.0f, 5.0f, 0.0f));
    EXPECT_NEAR(glm::distance(body.WorldCenterOfMass(), Vec3(1.0f, 5.0f, 0.0f)), 0.0f, 1e-6f);
    s.Step(3);
    EXPECT_NEAR(glm::distance(body.GetTransform().Position(), Vec3(0.0f, 5.0f, 0.0f)), 0.0f, 1e-6f);

    // Spinning about y now turns the body about the new centre: the centre stays, the origin
    // circles it at 1 m.
    body.SetAngularVelocity(Vec3(0.0f, kPi, 0.0f));
    s.Step(25);  // half a second: a quarter turn
    EXPECT_NEAR(glm::distance(body.WorldCenterOfMass(), Vec3(1.0f, 5.0f, 0.0f)), 0.0f, 1e-3f);
    Vec3 origin = body.GetTransform().Position();
    EXPECT_NEAR(glm::distance(origin, Vec3(1.0f, 5.0f, 0.0f)), 1.0f, 1e-3f);
    // A left-handed quarter turn about +y takes +x to -z: the origin, at -x from the centre,
    // ends up at +z from it.
    EXPECT_NEAR(origin.x, 1.0f, 0.02f);
    EXPECT_NEAR(origin.z, 1.0f, 0.02f);
}

TEST(CentreOfMass, MovingItKeepsTheBodysPointsMoving) {
    PhysicsScene s;
    RigidBody& body = s.DynamicBox(Vec3(0.0f), Vec3(1.0f));
    body.SetUseGravity(false);
    s.Step();
    body.SetAngularVelocity(Vec3(0.0f, 2.0f, 0.0f));
    Vec3 before = body.GetPointVelocity(Vec3(0.5f, 0.0f, 0.0f));
    body.SetCenterOfMass(Vec3(0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(glm::distance(body.GetPointVelocity(Vec3(0.5f, 0.0f, 0.0f)), before), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(body.Velocity() - before), 0.0f, 1e-6f);
}

TEST(CentreOfMass, AutomaticOneIsTheVolumeWeightedCentreOfTheColliders) {
    PhysicsScene s;
    SceneObject& root = s.scene.CreateObject("Body");
    RigidBody& body = root.AddComponent<RigidBody>();
    root.AddComponent<BoxCollider>().SetSize(Vec3(1.0f));  // 1 m^3 at the origin
    SceneObject& child = root.CreateChild("Weight");
    child.transform.SetLocalPosition(Vec3(3.0f, 0.0f, 0.0f));
    child.AddComponent<BoxCollider>().SetSize(Vec3(1.0f, 1.0f, 3.0f));  // 3 m^3 at x = 3
    EXPECT_NEAR(body.CenterOfMass().x, 9.0f / 4.0f, 1e-5f);
    EXPECT_TRUE(body.CenterOfMassIsAutomatic());
    // Inertia about y of a unit cube of mass m is m (1 + 1) / 12; both boxes share 1 kg by volume.
    Vec3 inertia = body.InertiaTensor();
    float small = 0.25f * 2.0f / 12.0f + 0.25f * (9.0f / 4.0f) * (9.0f / 4.0f);
    float large = 0.75f * (1.0f + 9.0f) / 12.0f + 0.75f * (3.0f - 9.0f / 4.0f) * (3.0f - 9.0f / 4.0f);
    EXPECT_NEAR(inertia.y, small + large, 1e-4f);
}

TEST(Kinematic, AutomaticMomentsFollowCollidersThatMoveOnTheBodyAsTheyWouldOnADynamicOne) {
    // A kinematic body whose child colliders move every step (a rider's limbs) reports, and turns
    // dynamic with, the moments a dynamic body of the same shapes has.
    PhysicsScene s;
    struct Twin {
        RigidBody* body;
        SceneObject* arm;
    };
    auto build = [&s](const char* name, bool kinematic) {
        SceneObject& root = s.scene.CreateObject(name);
        RigidBody& body = root.AddComponent<RigidBody>();
        body.SetUseGravity(false);
        body.SetMass(3.0f);
        root.AddComponent<BoxCollider>().SetSize(Vec3(0.4f, 1.0f, 0.3f));
        SceneObject& arm = root.CreateChild("Arm");
        arm.transform.SetLocalPosition(Vec3(0.5f, 0.2f, 0.0f));
        arm.AddComponent<CapsuleCollider>();
        body.SetKinematic(kinematic);
        return Twin{&body, &arm};
    };
    const Twin kinematic = build("Kinematic", true);
    const Twin dynamic = build("Dynamic", false);
    s.Step();
    for (int i = 1; i <= 4; ++i) {
        for (const Twin& twin : {kinematic, dynamic}) {
            twin.arm->transform.SetLocalPosition(Vec3(0.5f, 0.2f + 0.1f * static_cast<float>(i), 0.0f));
            twin.arm->transform.SetLocalRotation(engine::AngleAxis(20.0f * static_cast<float>(i), Vec3(0.3f, 0.0f, 1.0f)));
        }
        s.Step();
        if (i % 2 == 0) {
            EXPECT_EQ(kinematic.body->InertiaTensor(), dynamic.body->InertiaTensor()) << "step " << i;
        }
    }
    kinematic.arm->transform.SetLocalRotation(engine::AngleAxis(75.0f, Vec3(0.0f, 1.0f, 0.0f)));
    dynamic.arm->transform.SetLocalRotation(engine::AngleAxis(75.0f, Vec3(0.0f, 1.0f, 0.0f)));
    s.Step();
    kinematic.body->SetKinematic(false);
    EXPECT_EQ(kinematic.body->InertiaTensor(), dynamic.body->InertiaTensor());
}

TEST(Kinematic, MovePositionReachesThePoseWithItsVelocity) {
    PhysicsScene s;
    RigidBody& body = s.DynamicBox(Vec3(0.0f), Vec3(1.0f));
    body.SetKinematic(true);
    s.Step();
    body.MovePosition(Vec3(0.1f, 0.0f, 0.0f));
    s.Step();
    EXPECT_NEAR(body.GetTransform().Position().x, 0.1f, 1e-6f);
    EXPECT_NEAR(body.Velocity().x, 0.1f / 0.02f, 1e-3f);
    // Gravity and forces do not move it.
    body.AddForce(Vec3(0.0f, 1000.0f, 0.0f));
    s.Step(5);
    EXPECT_NEAR(body.GetTransform().Position().y, 0.0f, 1e-6f);
}

TEST(Kinematic, MovingItsTransformTeleports) {
    PhysicsScene s;
    RigidBody& body = s.DynamicBox(Vec3(0.0f), Vec3(1.0f));
    body.SetKinematic(true);
    s.Step();
    body.GetTransform().SetPosition(Vec3(500.0f, 0.0f, 0.0f));
    s.Step();
    EXPECT_EQ(body.Position(), Vec3(500.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.Velocity(), Vec3(0.0f));
}

TEST(Kinematic, AMoveAfterATeleportStartsWhereTheTransformWasPut) {
    // A respawn puts a followed body somewhere else and the follower moves it on in the same step:
    // it gets the velocity of that move, not of a sweep from where it stood.
    PhysicsScene s;
    RigidBody& body = s.DynamicBox(Vec3(0.0f), Vec3(1.0f));
    body.SetKinematic(true);
    s.Step();
    body.GetTransform().SetPosition(Vec3(150.0f, 0.0f, 0.0f));
    body.MovePosition(Vec3(150.1f, 0.0f, 0.0f));
    s.Step();
    EXPECT_NEAR(body.Position().x, 150.1f, 1e-4f);
    EXPECT_NEAR(body.Velocity().x, 0.1f / 0.02f, 0.01f);
}

TEST(Kinematic, PushesADynamicBodyAside) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 20.0f));
    RigidBody& crate = s.DynamicBox(Vec3(0.0f, 0.5f, 0.0f), Vec3(1.0f));
    RigidBody& pusher = s.DynamicBox(Vec3(-2.0f, 0.5f, 0.0f), Vec3(1.0f, 1.0f, 1.0f), 1.0f, "Pusher");
    pusher.SetKinematic(true);
    for (int i = 1; i <= 50; ++i) {
        pusher.MovePosition(Vec3(-2.0f + 0.04f * i, 0.5f, 0.0f));
        s.Step();
    }
    EXPECT_GT(crate.Position().x, 0.0f + 0.9f);
}

TEST(Teleport, MovingTheTransformMovesTheBodyAndKeepsVelocity) {
    PhysicsScene s;
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 10.0f, 0.0f), 0.5f);
    ball.SetUseGravity(false);
    ball.SetVelocity(Vec3(1.0f, 0.0f, 0.0f));
    s.Step();
    ball.GetTransform().SetPosition(Vec3(100.0f, 10.0f, 0.0f));
    s.Step();
    EXPECT_NEAR(ball.GetTransform().Position().x, 100.02f, 1e-4f);
    EXPECT_NEAR(ball.Velocity().x, 1.0f, 1e-6f);
    RaycastHit hit;
    EXPECT_TRUE(s.world.Raycast(Vec3(100.02f, 20.0f, 0.0f), -kUp, hit));
    EXPECT_EQ(hit.Rigidbody(), &ball);
}

TEST(Lifecycle, DisabledAndDestroyedCollidersLeaveTheWorld) {
    PhysicsScene s;
    SceneObject& box = s.StaticBox(Vec3(0.0f), Vec3(1.0f));
    auto* collider = box.GetComponent<BoxCollider>();
    EXPECT_TRUE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp));
    collider->SetEnabled(false);
    EXPECT_FALSE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp));
    EXPECT_TRUE(s.world.Colliders().empty());
    collider->SetEnabled(true);
    EXPECT_TRUE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp));
    s.runtime.Destroy(box);
    s.Step();
    EXPECT_FALSE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp));
    EXPECT_TRUE(s.world.Colliders().empty());
}

// Static colliders moved by scene code after the world has stepped: by their own transform, by a
// parent's, by a rotation written as angles, by a new parent; and a terrain by its corner. The
// world has them where they now stand at the next step: a ray finds the new top, and a ball
// dropped there comes to rest on it. A collider put on another layer is cast against as such.
TEST(StaticColliders, FollowTheirTransformsWrittenAfterTheFirstStep) {
    struct Case {
        const char* name;
        void (*move)(SceneObject& collider, SceneObject& holder);
        float top;  // height of the moved collider's top above x = z = 0 (m)
    };
    const Case cases[] = {
        {"own position", [](SceneObject& c, SceneObject&) { c.transform.SetPosition(Vec3(0.0f, 2.0f, 0.0f)); }, 2.5f},
        {"parent's position", [](SceneObject&, SceneObject& h) { h.transform.SetPosition(Vec3(0.0f, 3.0f, 0.0f)); }, 3.5f},
        {"angles", [](SceneObject& c, SceneObject&) { c.transform.SetLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f)); }, 1.0f},
        {"new parent", [](SceneObject& c, SceneObject&) {
             SceneObject& lift = c.GetScene().CreateObject("Lift");
             lift.transform.SetPosition(Vec3(0.0f, 4.0f, 0.0f));
             c.SetParent(&lift, false);
         }, 4.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PhysicsScene s;
        SceneObject& holder = s.scene.CreateObject("Holder");
        SceneObject& box = holder.CreateChild("Box");
        box.AddComponent<BoxCollider>().SetSize(Vec3(2.0f, 1.0f, 1.0f));
        s.Step();
        k.move(box, holder);
        s.Step();
        RaycastHit hit;
        ASSERT_TRUE(s.world.Raycast(Vec3(0.0f, 10.0f, 0.0f), -kUp, hit));
        EXPECT_NEAR(hit.point.y, k.top, 1e-4f);
        RigidBody& ball = s.DynamicSphere(Vec3(0.0f, k.top + 1.0f, 0.0f), 0.25f);
        s.Step(100);
        EXPECT_NEAR(ball.Position().y, k.top + 0.25f, 0.02f);
    }

    {
        // A new layer counts at once for casts that look at some layers only.
        PhysicsScene s;
        SceneObject& box = s.StaticBox(Vec3(0.0f), Vec3(1.0f));
        s.Step();
        const LayerMask eight = LayerMask(1u << 8);
        EXPECT_FALSE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp, 10.0f, eight));
        box.SetLayer(8);
        EXPECT_TRUE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp, 10.0f, eight));
        EXPECT_FALSE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp, 10.0f, LayerMask(1u << 0)));
    }

    PhysicsScene s;
    auto data = std::make_shared<TerrainData>(9, Vec3(8.0f, 10.0f, 8.0f));
    TerrainCollider& terrain = s.Terrain(data, Vec3(-4.0f, 0.0f, -4.0f));
    s.Step();
    terrain.GetTransform().SetPosition(Vec3(-4.0f, 1.5f, -4.0f));
    s.Step();
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Vec3(0.0f, 10.0f, 0.0f), -kUp, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 3.0f, 0.0f), 0.25f);
    s.Step(100);
    EXPECT_NEAR(ball.Position().y, 1.75f, 0.02f);
}

// A collider on a child object of a body: steps in which nothing writes its chain keep its pose;
// a write to the child, or a new scale on the body, moves it at the next step. A body that had no
// collider when it entered the world gains its bounds with the first one.
TEST(Hierarchy, ChildCollidersOfABodyFollowWritesToTheirChain) {
    PhysicsScene s;
    SceneObject& root = s.scene.CreateObject("Carrier");
    RigidBody& body = root.AddComponent<RigidBody>();
    body.SetKinematic(true);
    s.Step(2);
    SceneObject& arm = root.CreateChild("Arm");
    arm.transform.SetLocalPosition(Vec3(2.0f, 0.0f, 0.0f));
    arm.AddComponent<SphereCollider>().SetRadius(0.5f);
    auto topAt = [&](float x) {
        RaycastHit hit;
        return s.world.Raycast(Vec3(x, 5.0f, 0.0f), -kUp, hit, 10.0f) ? hit.point.y : -1.0f;
    };
    s.Step(3);
    EXPECT_NEAR(topAt(2.0f), 0.5f, 1e-5f);
    arm.transform.SetLocalPosition(Vec3(4.0f, 0.0f, 0.0f));
    s.Step();
    EXPECT_EQ(topAt(2.0f), -1.0f);
    EXPECT_NEAR(topAt(4.0f), 0.5f, 1e-5f);
    root.transform.SetLocalScale(Vec3(2.0f));
    s.Step();
    EXPECT_EQ(topAt(4.0f), -1.0f) << "the arm at twice the distance";
    const float top = topAt(8.0f);
    ASSERT_GT(top, 0.0f);
    // The body's bounds cover it: a ball dropped on it lands on it.
    RigidBody& ball = s.DynamicSphere(Vec3(8.0f, 3.0f, 0.0f), 0.25f);
    s.Step(100);
    EXPECT_NEAR(ball.Position().y, top + 0.25f, 0.02f);
}

TEST(Lifecycle, CollidersOfADestroyedBodyBecomeStatic) {
    PhysicsScene s;
    RigidBody& crate = s.DynamicBox(Vec3(0.0f, 3.0f, 0.0f), Vec3(1.0f));
    Collider* collider = crate.Colliders().front();
    EXPECT_EQ(collider->AttachedRigidBody(), &crate);
    s.runtime.Destroy(crate);
    s.Step(10);
    EXPECT_EQ(collider->AttachedRigidBody(), nullptr);
    EXPECT_EQ(s.world.Bodies().size(), 0u);
    // It stays where the body left it and no longer falls.
    float y = collider->GetTransform().Position().y;
    s.Step(10);
    EXPECT_EQ(collider->GetTransform().Position().y, y);
    EXPECT_TRUE(s.world.Raycast(Vec3(0.0f, 10.0f, 0.0f), -kUp));
}

TEST(Lifecycle, ABodyAddedAfterItsCollidersTakesThemOver) {
    PhysicsScene s;
    SceneObject& o = s.scene.CreateObject("Late");
    o.transform.SetPosition(Vec3(0.0f, 5.0f, 0.0f));
    o.AddComponent<SphereCollider>();
    SceneObject& child = o.CreateChild("Part");
    child.AddComponent<BoxCollider>();
    RigidBody& body = o.AddComponent<RigidBody>();
    EXPECT_EQ(body.Colliders().size(), 2u);
    s.Step(10);
    EXPECT_LT(o.transform.Position().y, 5.0f);
}

}  // namespace

namespace {

TEST(Hierarchy, BodyUnderABodyFollowsItsOwnPhysics) {
    // A child body created before its parent's body: both fall freely, and the child must not be
    // dragged by the order in which their poses are written back.
    PhysicsScene s;
    SceneObject& root = s.scene.CreateObject("Root");
    root.transform.SetPosition(Vec3(0.0f, 10.0f, 0.0f));
    SceneObject& child = root.CreateChild("Child");
    child.transform.SetLocalPosition(Vec3(1.0f, 0.0f, 0.0f));
    RigidBody& inner = child.AddComponent<RigidBody>();
    child.AddComponent<SphereCollider>().SetRadius(0.1f);
    RigidBody& outer = root.AddComponent<RigidBody>();
    root.AddComponent<SphereCollider>().SetRadius(0.1f);
    inner.SetUseGravity(false);
    s.Step(25);
    // The root fell 0.5 s; the weightless child stayed where it was in the world.
    EXPECT_LT(outer.Position().y, 9.0f);
    EXPECT_NEAR(glm::distance(child.transform.Position(), Vec3(1.0f, 10.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(inner.Position(), Vec3(1.0f, 10.0f, 0.0f)), 0.0f, 1e-4f);
}

}  // namespace

namespace {

TEST(Stepping, ABodyStateWrittenBackReplaysTheSameFlight) {
    PhysicsScene s;
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 50.0f, 0.0f), 0.5f);
    ball.SetVelocity(Vec3(3.0f, 8.0f, 1.0f));
    ball.SetAngularVelocity(Vec3(0.5f, 2.0f, 0.0f));
    s.Step(5);
    const RigidBody::State snapshot = ball.GetState();
    std::vector<RigidBody::State> first;
    for (int i = 0; i < 30; ++i) {
        s.Step();
        first.push_back(ball.GetState());
    }
    ball.SetState(snapshot);
    EXPECT_EQ(ball.GetTransform().Position(), snapshot.position) << "the object takes the pose at once";
    // The pose goes back through the object's transform, which rounds it by a few ulps.
    for (int i = 0; i < 30; ++i) {
        s.Step();
        const RigidBody::State now = ball.GetState();
        const RigidBody::State& then = first[static_cast<size_t>(i)];
        ASSERT_LT(Distance(now.position, then.position), 1e-4f) << i;
        ASSERT_GT(std::fabs(Dot(now.rotation, then.rotation)), 0.999999f) << i;
        ASSERT_LT(Distance(now.velocity, then.velocity), 1e-4f) << i;
        ASSERT_LT(Distance(now.angularVelocity, then.angularVelocity), 1e-4f) << i;
    }
    ball.SetState({snapshot.position, snapshot.rotation, Vec3(0.0f), Vec3(0.0f), true});
    s.Step(10);
    EXPECT_TRUE(ball.IsKinematic());
    EXPECT_EQ(ball.Position(), snapshot.position) << "kinematic: stays where it was put";
}

}  // namespace
