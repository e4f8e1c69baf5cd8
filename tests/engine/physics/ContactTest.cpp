// Contact-begin notifications: once per new touch, to the collider's object and its body's
// object, also for kinematic bodies against static colliders, and delivered after the step; and
// the touches of a body that asks for them instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/physics/ContactListener.h"
#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

class Recorder : public Component, public ContactListener {
public:
    std::vector<Contact> contacts;
    std::vector<Contact> triggers;
    bool sawWorldStepping = false;

    void OnContactBegin(const Contact& contact) override {
        contacts.push_back(contact);
        if (PhysicsWorld::Of(GetRuntime()).IsStepping()) sawWorldStepping = true;
    }
    void OnTriggerBegin(const Contact& contact) override { triggers.push_back(contact); }
};

TEST(Contact, BeginsOncePerTouch) {
    PhysicsScene s;
    SceneObject& ground = s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f), "Ground");
    ground.SetLayer(8);
    auto& groundRecorder = ground.AddComponent<Recorder>();
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 1.0f, 0.0f), 0.5f);
    auto& ballRecorder = ball.Object().AddComponent<Recorder>();
    s.Step(100);  // falls, bounces a little at most, rests
    ASSERT_EQ(ballRecorder.contacts.size(), 1u);
    ASSERT_EQ(groundRecorder.contacts.size(), 1u);
    const Contact& c = ballRecorder.contacts[0];
    EXPECT_EQ(c.collider, ground.GetComponent<Collider>());
    EXPECT_EQ(c.thisCollider, ball.Colliders()[0]);
    EXPECT_EQ(c.rigidBody, nullptr);
    EXPECT_EQ(c.layer, 8);
    ASSERT_FALSE(c.points.empty());
    EXPECT_NEAR(c.points[0].point.y, 0.0f, 0.02f);
    EXPECT_GT(c.points[0].normal.y, 0.99f);  // from the ground towards the ball
    // Falling 0.5 m: it hits at sqrt(2 g h) = 3.13 m/s, give or take a step of gravity.
    EXPECT_NEAR(c.relativeVelocity.y, -std::sqrt(2.0f * 9.81f * 0.5f), 0.25f);
    EXPECT_LT(groundRecorder.contacts[0].points[0].normal.y, -0.99f);
    EXPECT_EQ(groundRecorder.contacts[0].rigidBody, &ball);
    EXPECT_FALSE(ballRecorder.sawWorldStepping);

    // Lifted clear and dropped again: a second touch.
    ball.GetTransform().SetPosition(Vec3(0.0f, 2.0f, 0.0f));
    ball.SetVelocity(Vec3(0.0f));
    s.Step(100);
    EXPECT_EQ(ballRecorder.contacts.size(), 2u);
}

TEST(Contact, ReachesTheBodysObjectForAChildCollider) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f));
    SceneObject& root = s.scene.CreateObject("Bike");
    root.transform.SetPosition(Vec3(0.0f, 1.0f, 0.0f));
    root.AddComponent<RigidBody>();
    auto& rootRecorder = root.AddComponent<Recorder>();
    SceneObject& part = root.CreateChild("Frame");
    part.transform.SetLocalPosition(Vec3(0.0f, -0.5f, 0.0f));
    part.AddComponent<BoxCollider>().SetSize(Vec3(0.5f));
    auto& partRecorder = part.AddComponent<Recorder>();
    s.Step(60);
    EXPECT_EQ(rootRecorder.contacts.size(), 1u);
    EXPECT_EQ(partRecorder.contacts.size(), 1u);
}

TEST(Contact, KinematicBodyAgainstStaticAndDynamic) {
    PhysicsScene s;
    SceneObject& wall = s.StaticBox(Vec3(3.0f, 0.0f, 0.0f), Vec3(1.0f, 4.0f, 4.0f), "Wall");
    RigidBody& crate = s.DynamicBox(Vec3(-3.0f, 0.0f, 0.0f), Vec3(1.0f), 1.0f, "Crate");
    crate.SetUseGravity(false);
    RigidBody& limb = s.DynamicBox(Vec3(0.0f), Vec3(0.5f), 1.0f, "Limb");
    limb.SetKinematic(true);
    auto& recorder = limb.Object().AddComponent<Recorder>();
    s.Step();
    // Sweep right into the wall, then back left into the crate, as an animation would: by moving
    // the transform.
    for (int i = 1; i <= 24; ++i) {  // into the wall's face at 2.5, a little past it
        limb.GetTransform().SetPosition(Vec3(0.1f * i, 0.0f, 0.0f));
        s.Step();
    }
    ASSERT_EQ(recorder.contacts.size(), 1u);
    EXPECT_EQ(&recorder.contacts[0].collider->Object(), &wall);
    for (int i = 1; i <= 50; ++i) {  // out of the wall and into the crate's face at -2.5
        limb.GetTransform().SetPosition(Vec3(2.4f - 0.1f * i, 0.0f, 0.0f));
        s.Step();
    }
    ASSERT_EQ(recorder.contacts.size(), 2u);
    EXPECT_EQ(recorder.contacts[1].rigidBody, &crate);
    EXPECT_LT(crate.Position().x, -3.0f);  // and it was pushed
}

TEST(Contact, ABodyAskingByQueryTouchesWhatTheStepWouldHaveReported) {
    // Two kinematic capsules swept along the same path over a ground mesh, into a wall, a crate,
    // a trigger and a box on a layer theirs ignores: one in the step's pairs, one asking. At every
    // step the touches the asking one begins are those the other is told of.
    PhysicsScene s;
    s.StaticMesh(PhysicsScene::Grid(8, 1.0f, 0.0f), "Ground");
    SceneObject& wall = s.StaticBox(Vec3(4.0f, 1.0f, 4.0f), Vec3(1.0f, 2.0f, 4.0f), "Wall");
    s.StaticBox(Vec3(2.0f, 1.0f, 2.0f), Vec3(1.0f), "Zone").GetComponent<BoxCollider>()->SetTrigger(true);
    SceneObject& ignored = s.StaticBox(Vec3(6.0f, 1.0f, 2.0f), Vec3(1.0f), "Ignored");
    ignored.SetLayer(9);
    RigidBody& crate = s.DynamicBox(Vec3(6.0f, 1.0f, 6.0f), Vec3(1.0f), 1.0f, "Crate");
    crate.SetUseGravity(false);
    auto limb = [&s](const char* name, int layer) -> RigidBody& {
        SceneObject& o = s.scene.CreateObject(name);
        o.SetLayer(layer);
        o.transform.SetPosition(Vec3(1.0f, 2.0f, 1.0f));
        RigidBody& body = o.AddComponent<RigidBody>();
        body.SetKinematic(true);
        o.AddComponent<CapsuleCollider>();
        return body;
    };
    // On layers that ignore each other (they share the path) and the box on layer 9.
    for (int layer : {10, 11}) s.world.IgnoreLayerCollision(layer, 9);
    s.world.IgnoreLayerCollision(10, 11);
    RigidBody& told = limb("Told", 11);
    RigidBody& asking = limb("Asking", 10);
    asking.SetTouchesByQuery(true);
    auto& toldRecorder = told.Object().AddComponent<Recorder>();
    auto& askingRecorder = asking.Object().AddComponent<Recorder>();
    const RigidBody* bodies[] = {&asking};
    std::vector<ColliderTouch> before, now;
    size_t began = 0;
    for (int i = 0; i <= 120; ++i) {
        const float t = 0.05f * static_cast<float>(i);
        const Vec3 at(1.0f + t, 1.2f + std::cos(2.0f * t), 1.0f + t);  // dips into the ground twice
        told.GetTransform().SetPosition(at);
        asking.GetTransform().SetPosition(at);
        s.Step();
        s.world.Touching(bodies, LayerMask::Everything(), now);
        for (const ColliderTouch& touch : now) {
            ASSERT_EQ(touch.collider, asking.Colliders()[0]);
            if (std::find(before.begin(), before.end(), touch) != before.end()) continue;
            ASSERT_LT(began, toldRecorder.contacts.size()) << "step " << i;
            EXPECT_EQ(&touch.other->Object(), &toldRecorder.contacts[began].collider->Object()) << "step " << i;
            ++began;
        }
        EXPECT_EQ(began, toldRecorder.contacts.size()) << "step " << i;
        before.swap(now);
    }
    EXPECT_GE(began, 4u);  // the ground twice, the wall, the crate
    EXPECT_TRUE(askingRecorder.contacts.empty());
    EXPECT_TRUE(askingRecorder.triggers.empty());

    // Casts find it where it is, and once it stops asking the step tells it of its touches again.
    const Vec3 at = asking.GetTransform().Position();
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(at + Vec3(0.0f, 5.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 10.0f, LayerMask::OfLayer(10)));
    EXPECT_EQ(hit.collider->AttachedRigidBody(), &asking);
    asking.SetTouchesByQuery(false);
    asking.GetTransform().SetPosition(wall.transform.Position() + Vec3(-0.6f, 0.8f, 0.0f));  // clear of the ground
    s.Step();
    ASSERT_EQ(askingRecorder.contacts.size(), 1u);
    EXPECT_EQ(&askingRecorder.contacts[0].collider->Object(), &wall);
}

TEST(Contact, ABodyAskingByQueryFindsStaticCollidersMovedOrAddedBesideItSinceItLastAsked) {
    // What lies near an asking body is kept from one question to the next while the body stays
    // about where it was; a static collider moved to it, added beside it or moved away since
    // counts all the same.
    PhysicsScene s;
    SceneObject& post = s.StaticBox(Vec3(8.0f, 1.0f, 0.0f), Vec3(0.5f), "Post");
    SceneObject& o = s.scene.CreateObject("Limb");
    o.transform.SetPosition(Vec3(0.0f, 1.0f, 0.0f));
    RigidBody& limb = o.AddComponent<RigidBody>();
    limb.SetKinematic(true);
    o.AddComponent<CapsuleCollider>();
    limb.SetTouchesByQuery(true);
    const RigidBody* bodies[] = {&limb};
    std::vector<ColliderTouch> touches;
    auto touched = [&]() {
        s.Step();
        s.world.Touching(bodies, LayerMask::Everything(), touches);
        std::vector<const SceneObject*> objects;
        for (const ColliderTouch& touch : touches) objects.push_back(&touch.other->Object());
        return objects;
    };
    EXPECT_TRUE(touched().empty());
    post.transform.SetPosition(Vec3(0.3f, 1.0f, 0.0f));
    EXPECT_EQ(touched(), std::vector<const SceneObject*>{&post});
    SceneObject& rock = s.StaticBox(Vec3(-0.3f, 1.0f, 0.0f), Vec3(0.5f), "Rock");
    const std::vector<const SceneObject*> both = touched();
    EXPECT_EQ(both.size(), 2u);
    EXPECT_NE(std::find(both.begin(), both.end(), &rock), both.end());
    post.transform.SetPosition(Vec3(0.3f, 1.0f, 20.0f));
    EXPECT_EQ(touched(), std::vector<const SceneObject*>{&rock});
    o.transform.SetPosition(Vec3(0.3f, 1.0f, 20.0f));  // far past what it was near
    EXPECT_EQ(touched(), std::vector<const SceneObject*>{&post});
}

TEST(Contact, TriggersReportWithoutPushing) {
    PhysicsScene s;
    SceneObject& zone = s.StaticBox(Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f), "Zone");
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 3.0f, 0.0f), 0.25f);
    auto& recorder = ball.Object().AddComponent<Recorder>();
    s.Step(60);
    EXPECT_EQ(recorder.triggers.size(), 1u);
    EXPECT_TRUE(recorder.contacts.empty());
    EXPECT_LT(ball.Position().y, -1.0f);  // fell straight through
}

TEST(Contact, ATriggerOnABodyReportsButTakesNoPartInItsCollisions) {
    // A ball with a wide trigger zone round it, dropped onto the ground: it rests on its own
    // sphere, the zone reports the ground (not its own body), and the zone leaves the mass alone.
    PhysicsScene s;
    SceneObject& ground = s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f), "Ground");
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 2.0f, 0.0f), 0.25f);
    auto& recorder = ball.Object().AddComponent<Recorder>();
    SceneObject& zone = ball.Object().CreateChild("Zone");
    zone.transform.SetLocalPosition(Vec3(0.5f, 0.0f, 0.0f));
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetSize(Vec3(2.0f));
    box.SetTrigger(true);
    EXPECT_EQ(ball.WorldCenterOfMass(), Vec3(0.0f, 2.0f, 0.0f)) << "the zone has no mass";
    s.Step(150);
    EXPECT_NEAR(ball.Position().y, 0.25f, 0.02f) << "rests on its sphere, not on the zone";
    ASSERT_EQ(recorder.triggers.size(), 1u);
    EXPECT_EQ(recorder.triggers[0].thisCollider, &box);
    EXPECT_EQ(recorder.triggers[0].collider, ground.GetComponent<Collider>());
    ASSERT_EQ(recorder.contacts.size(), 1u) << "the sphere's touch";
    EXPECT_EQ(recorder.contacts[0].thisCollider, ball.Colliders()[0]);
    // Casts that ask for triggers find it where the body is.
    RaycastHit hit;
    QueryFilter filter;
    filter.hitTriggers = true;
    filter.ignoreBody = nullptr;
    ASSERT_TRUE(s.world.Raycast(Vec3(1.3f, 5.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 10.0f, filter));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.point.y, 1.25f, 0.03f);
}

TEST(Contact, ListenerMayDestroyWhatItTouched) {
    struct Breaker : Component, ContactListener {
        void OnContactBegin(const Contact& contact) override { GetRuntime().Destroy(contact.collider->Object()); }
    };
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f), "Glass");
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 1.0f, 0.0f), 0.5f);
    ball.Object().AddComponent<Breaker>();
    s.Step(100);
    EXPECT_LT(ball.Position().y, -5.0f);
}

}  // namespace

// A tyre's section as rings of points about the x axis (side, rim, side): its hull's farthest point
// along any direction, as the collision tests find it, is the first of the mesh's points farthest
// along it (Bullet's point-hull search, dot for dot), whichever search the shape uses.
TEST(ConvexMesh, ARingHullFindsTheFarthestPointAsAPointHullDoes) {
    constexpr int kSides = 16;
    constexpr float kRim = 0.31f, kHalfWidth = 0.03f;
    auto mesh = std::make_shared<TriangleMesh>();
    const float side = kRim - kHalfWidth;
    for (const Vec3& ring : {Vec3(-kHalfWidth, side, side), Vec3(0.0f, kRim, kRim), Vec3(kHalfWidth, side, side)}) {
        for (int i = 0; i < kSides; ++i) {
            const float a = static_cast<float>(i) * 2.0f * 3.14159265f / kSides;
            mesh->vertices.push_back(Vec3(1.0f, -std::cos(a), std::sin(a)) * ring);
        }
    }
    for (int i = 1; i + 1 < kSides; ++i) {
        mesh->triangles.insert(mesh->triangles.end(), {0, i + 1, i, 2 * kSides, 2 * kSides + i, 2 * kSides + i + 1});
    }
    for (int ring = 0; ring < 2; ++ring) {
        for (int i = 0; i < kSides; ++i) {
            const int a = ring * kSides + i, b = ring * kSides + (i + 1) % kSides;
            mesh->triangles.insert(mesh->triangles.end(), {a, b, b + kSides, a, b + kSides, a + kSides});
        }
    }
    mesh->RecalculateNormals();
    PhysicsScene s;
    SceneObject& o = s.scene.CreateObject("Tyre");
    MeshCollider& tyre = o.AddComponent<MeshCollider>();
    tyre.SetConvex(true);
    tyre.SetSharedMesh(mesh);
    o.AddComponent<RigidBody>().SetUseGravity(false);
    s.Step();

    auto farthest = [&mesh](const Vec3& d) {
        float most = -std::numeric_limits<float>::infinity();
        Vec3 point = mesh->vertices[0];
        for (const Vec3& p : mesh->vertices) {
            const float dot = p.x * d.x + p.y * d.y + p.z * d.z;
            if (dot > most) {
                most = dot;
                point = p;
            }
        }
        return point;
    };
    std::vector<Vec3> directions = {Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(-1.0f, 0.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f),
                                    Vec3(1.0f, 1e-7f, 0.0f), Vec3(-1.0f, 1e-3f, -2e-3f), Vec3(3.0f, -1e-5f, 1e-5f),
                                    Vec3(1e-20f, -1e-20f, 3e-20f), Vec3(1e20f, -2e20f, 5e19f)};
    // Halfway between two points of a ring, and a hair either side of it.
    for (int i = 0; i < 2 * kSides; ++i) {
        const float a = (static_cast<float>(i) + 0.5f) * 3.14159265f / kSides;
        for (float nudge : {0.0f, 1e-6f, -1e-6f}) {
            directions.push_back(Vec3(0.2f, -std::cos(a + nudge), std::sin(a + nudge)));
            directions.push_back(Vec3(-1.0f, -std::cos(a + nudge), std::sin(a + nudge)));
        }
    }
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    for (int i = 0; i < 20000; ++i) {
        const float scale = std::pow(10.0f, 3.0f * next());
        directions.push_back(Vec3(next() * (i % 3 == 0 ? 20.0f : 1.0f), next(), next()) * scale);
    }
    int wrong = 0;
    for (const Vec3& d : directions) {
        if (tyre.FarthestPoint(d) != farthest(d) && ++wrong < 5) {
            ADD_FAILURE() << d.x << " " << d.y << " " << d.z;
        }
    }
    EXPECT_EQ(wrong, 0);
}
