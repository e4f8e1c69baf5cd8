// A body of boxes, capsules, a sphere and two tyre hulls dropped, slid and pressed into a terrain
// in many poses gives, with the terrain's contact shortcuts, the very contacts and motion Bullet's
// own algorithms give: touching, resting, deep and clear, on flat ground, ridges and steep slopes,
// off the terrain's edge and in from above it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/ContactListener.h"
#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;

namespace {

std::shared_ptr<TerrainData> Hills() {
    const int n = 65;
    auto data = std::make_shared<TerrainData>(n, Vec3(32.0f, 8.0f, 32.0f));
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // Flat on one side, rolling in the middle, a steep face on the other.
            const float flat = 0.2f;
            const float rolling = 0.25f + 0.08f * std::sin(x * 0.5f) * std::cos(z * 0.4f);
            const float steep = 0.2f + 0.05f * static_cast<float>(x - 44);
            const float h = x < 20 ? flat : x < 44 ? rolling : std::min(0.9f, steep);
            data->SetNormalizedHeight(x, z, h);
        }
    }
    return data;
}

class Recorder : public Component, public ContactListener {
public:
    std::vector<Contact> contacts;
    void OnContactBegin(const Contact& contact) override { contacts.push_back(contact); }
};

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 velocity;
    Vec3 spin;
};

struct Outcome {
    std::vector<Pose> path;             // after each step
    std::vector<ContactPoint> touches;  // the points of every contact begun, in order
};

Outcome Ride(const std::shared_ptr<TerrainData>& ground, const Pose& start, bool shortcut) {
    PhysicsSettings settings;
    settings.terrainContactShortcut = shortcut;
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Physics");
    runtime.AddService(std::make_unique<PhysicsWorld>(runtime, settings));
    SceneObject& terrain = scene.CreateObject("Terrain");
    terrain.transform.SetPosition(Vec3(-16.0f, -2.0f, -16.0f));
    terrain.AddComponent<TerrainCollider>().SetTerrainData(ground);

    SceneObject& bike = scene.CreateObject("Bike");
    bike.transform.SetPosition(start.position);
    bike.transform.SetRotation(start.rotation);
    RigidBody& body = bike.AddComponent<RigidBody>();
    body.SetMass(20.0f);
    auto& recorder = bike.AddComponent<Recorder>();
    SceneObject& frame = bike.CreateChild("Frame");
    frame.AddComponent<BoxCollider>().SetSize(Vec3(0.12f, 0.3f, 0.9f));
    for (const float z : {-0.55f, 0.55f}) {
        SceneObject& wheel = bike.CreateChild("Tyre");
        wheel.transform.SetLocalPosition(Vec3(0.0f, -0.25f, z));
        wheel.transform.SetLocalRotation(glm::angleAxis(0.5f * kPi, Vec3(0.0f, 1.0f, 0.0f)));
        MeshCollider& tyre = wheel.AddComponent<MeshCollider>();
        tyre.SetConvex(true);
        tyre.SetSharedMesh(physics_test::PhysicsScene::TyreHull());
    }
    SceneObject& bar = bike.CreateChild("Bar");
    bar.transform.SetLocalPosition(Vec3(0.0f, 0.3f, 0.4f));
    CapsuleCollider& barCapsule = bar.AddComponent<CapsuleCollider>();
    barCapsule.SetRadius(0.03f);
    barCapsule.SetHeight(0.7f);
    barCapsule.SetDirection(0);
    SceneObject& torso = bike.CreateChild("Torso");
    torso.transform.SetLocalPosition(Vec3(0.0f, 0.6f, 0.0f));
    CapsuleCollider& torsoCapsule = torso.AddComponent<CapsuleCollider>();
    torsoCapsule.SetRadius(0.15f);
    torsoCapsule.SetHeight(0.6f);
    SceneObject& head = bike.CreateChild("Head");
    head.transform.SetLocalPosition(Vec3(0.0f, 1.05f, 0.1f));
    head.AddComponent<SphereCollider>().SetRadius(0.12f);

    runtime.Frame(0.02);  // into the world, untouched
    body.SetVelocity(start.velocity);
    body.SetAngularVelocity(start.spin);
    Outcome outcome;
    for (int i = 0; i < 12; ++i) {
        runtime.Frame(0.02);
        outcome.path.push_back({body.Position(), body.Rotation(), body.Velocity(), body.AngularVelocity()});
    }
    for (const Contact& c : recorder.contacts) outcome.touches.insert(outcome.touches.end(), c.points.begin(), c.points.end());
    return outcome;
}

bool Same(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation && a.velocity == b.velocity && a.spin == b.spin;
}

bool Same(const ContactPoint& a, const ContactPoint& b) {
    return a.point == b.point && a.normal == b.normal && a.separation == b.separation;
}

TEST(TerrainContacts, TheShortcutGivesBulletsOwnContactsInEveryPose) {
    const auto ground = Hills();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-14.0f, 14.0f), unit(-1.0f, 1.0f), lift(-0.4f, 0.5f);
    int touched = 0, deep = 0, poses = 0;
    for (int i = 0; i < 90; ++i) {
        // Over the terrain's surface, somewhere between sunk into it and clear of it.
        const float x = across(random), z = across(random);
        const float cellX = (x + 16.0f) / 0.5f, cellZ = (z + 16.0f) / 0.5f;
        const int gx = std::clamp(static_cast<int>(cellX), 0, 64), gz = std::clamp(static_cast<int>(cellZ), 0, 64);
        const float surface = -2.0f + ground->GetHeight(gx, gz);
        const float up = lift(random);
        Pose start;
        start.position = Vec3(x, surface + 0.6f + up, z);
        // Mostly upright; every third pose any way up (on its side, on its head).
        const float upright = i % 3 == 0 ? 0.0f : 1.0f + 2.0f * std::abs(unit(random));
        start.rotation = glm::normalize(Quat(upright + 0.1f, 0.6f * unit(random), unit(random), 0.6f * unit(random)));
        start.velocity = Vec3(3.0f * unit(random), 2.0f * unit(random), 3.0f * unit(random));
        if (i % 5 == 4) {
            // Off the edge, out of the terrain's box and back in: the children's pair algorithms
            // go and come.
            start.position.x = 15.0f;
            start.velocity.x = 10.0f;
        } else if (i % 5 == 3) {
            // Dropping in from above the highest ground.
            start.position.y = 7.5f;
            start.velocity.y = -12.0f;
        }
        start.spin = Vec3(unit(random), 2.0f * unit(random), unit(random));
        SCOPED_TRACE("pose " + std::to_string(i));
        const Outcome stock = Ride(ground, start, false);
        const Outcome quick = Ride(ground, start, true);
        ASSERT_EQ(stock.path.size(), quick.path.size());
        for (size_t k = 0; k < stock.path.size(); ++k) ASSERT_TRUE(Same(stock.path[k], quick.path[k])) << "step " << k;
        ASSERT_EQ(stock.touches.size(), quick.touches.size());
        for (size_t k = 0; k < stock.touches.size(); ++k) EXPECT_TRUE(Same(stock.touches[k], quick.touches[k]));
        ++poses;
        if (!stock.touches.empty()) ++touched;
        for (const ContactPoint& p : stock.touches) {
            if (p.separation < -0.05f) {
                ++deep;
                break;
            }
        }
    }
    EXPECT_EQ(poses, 90);
    EXPECT_GT(touched, 45);
    EXPECT_GT(deep, 5);
}

}  // namespace
