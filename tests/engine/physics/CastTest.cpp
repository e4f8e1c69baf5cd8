// Ray, line and sphere casts: exact hits on every shape, triangle data on meshes and terrains,
// masks, and the long-standing trouble spot, short rays against huge boxes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RayMath.h"
#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

struct PrimitiveCase {
    const char* name;
    std::function<void(SceneObject&)> add;  // puts the collider on an object at (0, 0, 0)
    Vec3 origin;
    Vec3 direction;
    float distance;  // expected distance to the hit, or < 0 for a miss
    Vec3 normal;
};

class PrimitiveCast : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveCast, HitsExactly) {
    const PrimitiveCase& c = GetParam();
    PhysicsScene s;
    SceneObject& o = s.scene.CreateObject(c.name);
    c.add(o);
    RaycastHit hit;
    bool found = s.world.Raycast(c.origin, c.direction, hit, 100.0f);
    if (c.distance < 0.0f) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
    EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * c.distance), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-5f);
    EXPECT_EQ(hit.collider, o.GetComponent<Collider>());
    EXPECT_EQ(hit.triangleIndex, -1);
}

void Box(SceneObject& o) { o.AddComponent<BoxCollider>().SetSize(Vec3(2.0f, 1.0f, 4.0f)); }
void Sphere(SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(1.5f); }
void Capsule(SceneObject& o) {
    auto& c = o.AddComponent<CapsuleCollider>();
    c.SetRadius(0.5f);
    c.SetHeight(3.0f);
    c.SetDirection(2);
}
void TurnedBox(SceneObject& o) {
    o.transform.SetRotation(Euler(0.0f, 45.0f, 0.0f));
    o.AddComponent<BoxCollider>().SetSize(Vec3(2.0f));
}
void ScaledSphere(SceneObject& o) {
    o.transform.SetLocalScale(Vec3(2.0f));
    auto& c = o.AddComponent<SphereCollider>();
    c.SetRadius(0.5f);
    c.SetCenter(Vec3(0.0f, 1.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveCast,
    ::testing::Values(
        PrimitiveCase{"BoxTop", Box, Vec3(0.3f, 5.0f, 1.7f), -kUp, 4.5f, kUp},
        PrimitiveCase{"BoxSide", Box, Vec3(-10.0f, 0.2f, 0.0f), kRight, 9.0f, -kRight},
        PrimitiveCase{"BoxMiss", Box, Vec3(0.0f, 5.0f, 2.1f), -kUp, -1.0f, Vec3(0.0f)},
        PrimitiveCase{"FromInsideBox", Box, Vec3(0.0f), kUp, -1.0f, Vec3(0.0f)},
        PrimitiveCase{"SphereFront", Sphere, Vec3(0.0f, 0.0f, -10.0f), kForward, 8.5f, -kForward},
        PrimitiveCase{"CapsuleCap", Capsule, Vec3(0.0f, 0.0f, 10.0f), -kForward, 8.5f, kForward},
        PrimitiveCase{"CapsuleSide", Capsule, Vec3(0.0f, 10.0f, 0.7f), -kUp, 9.5f, kUp},
        // Turned 45 degrees about y, the box's -x face faces (-1, 0, 1) / sqrt 2 and lies sqrt 2 from the
        // centre along x at z = 0: at z = 0.3 the ray meets it at x = 0.3 - sqrt 2.
        PrimitiveCase{"TurnedBoxFace", TurnedBox, Vec3(-10.0f, 0.0f, 0.3f), kRight, 10.3f - std::sqrt(2.0f),
                      glm::normalize(Vec3(-1.0f, 0.0f, 1.0f))},
        PrimitiveCase{"ScaledSphere", ScaledSphere, Vec3(0.0f, 10.0f, 0.0f), -kUp, 7.0f, kUp}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cast, ShortRayAgainstAKilometreBox) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(1000.0f, 1.0f, 1000.0f));
    struct Ray {
        Vec3 origin;
        float length;
        bool hits;
    };
    for (const Ray& r : {Ray{Vec3(0.0f, 0.3f, 0.0f), 0.5f, true}, Ray{Vec3(123.4f, 0.05f, -321.0f), 0.06f, true},
                         Ray{Vec3(499.0f, 0.2f, 499.0f), 0.19f, false}, Ray{Vec3(-250.0f, 1e-3f, 10.0f), 0.01f, true}}) {
        RaycastHit hit;
        ASSERT_EQ(s.world.Raycast(r.origin, -kUp, hit, r.length), r.hits) << r.origin.x;
        if (!r.hits) continue;
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-6f);
        EXPECT_NEAR(hit.distance, r.origin.y, 1e-6f);
        EXPECT_EQ(hit.normal, kUp);
    }
}

TEST(Cast, InfiniteDistanceReachesFarObjects) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -5000.0f, 0.0f), Vec3(10.0f));
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Vec3(0.0f), -kUp, hit));
    EXPECT_NEAR(hit.distance, 4995.0f, 1e-2f);
    EXPECT_FALSE(s.world.Raycast(Vec3(0.0f), -kUp, 4000.0f));
}

// The yes-or-no cast tries the collider it last hit first; it must still answer as the
// nearest-hit cast does after that collider moves, turns into a trigger, changes layer, is
// switched off or destroyed, and when the ray leaves it for another.
TEST(Cast, AYesOrNoCastAnswersAsTheNearestCastWhateverBecameOfWhatItLastHit) {
    PhysicsScene s;
    const int ground = LayerMask::NameToLayer("Ground");
    const LayerMask mask = LayerMask::GetMask({"Ground"});
    SceneObject& first = s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(4.0f, 1.0f, 4.0f), "First");
    SceneObject& second = s.StaticBox(Vec3(10.0f, -0.5f, 0.0f), Vec3(4.0f, 1.0f, 4.0f), "Second");
    first.SetLayer(ground);
    second.SetLayer(ground);
    s.Step();
    // The yes-or-no answer, checked against the nearest cast's.
    auto any = [&](const Vec3& origin, float distance) {
        RaycastHit hit;
        const bool nearest = s.world.Raycast(origin, -kUp, hit, distance, mask);
        const bool answer = s.world.Raycast(origin, -kUp, distance, mask);
        EXPECT_EQ(answer, nearest) << origin.x << " " << origin.y << " " << distance;
        return answer;
    };
    const Vec3 overFirst(0.0f, 5.0f, 0.0f), overSecond(10.0f, 5.0f, 0.0f);
    EXPECT_TRUE(any(overFirst, kInfinity));
    EXPECT_TRUE(any(overFirst, kInfinity));     // by the kept collider
    EXPECT_FALSE(any(overFirst, 4.0f));         // too short for it
    EXPECT_TRUE(any(overSecond, kInfinity));    // another collider
    EXPECT_FALSE(any(Vec3(0.0f, -5.0f, 0.0f), kInfinity));  // under it
    EXPECT_TRUE(any(overFirst, kInfinity));
    first.transform.SetPosition(Vec3(0.0f, -0.5f, 30.0f));
    s.Step();
    EXPECT_FALSE(any(overFirst, kInfinity));    // moved away
    first.transform.SetPosition(Vec3(0.0f, -0.5f, 0.0f));
    s.Step();
    EXPECT_TRUE(any(overFirst, kInfinity));
    first.GetComponent<BoxCollider>()->SetTrigger(true);
    EXPECT_FALSE(any(overFirst, kInfinity));    // a trigger now
    first.GetComponent<BoxCollider>()->SetTrigger(false);
    EXPECT_TRUE(any(overFirst, kInfinity));
    first.SetLayer(0);
    EXPECT_FALSE(any(overFirst, kInfinity));    // another layer
    s.Step();
    EXPECT_FALSE(any(overFirst, kInfinity));
    EXPECT_TRUE(any(overSecond, kInfinity));
    first.SetLayer(ground);
    any(overFirst, kInfinity);              // whichever tree it is in until the next step
    s.Step();
    EXPECT_TRUE(any(overFirst, kInfinity));
    first.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(any(overFirst, kInfinity));    // switched off
    first.GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(any(overFirst, kInfinity));
    s.runtime.Destroy(first);
    s.Step();
    EXPECT_FALSE(any(overFirst, kInfinity));    // gone
    EXPECT_TRUE(any(overSecond, kInfinity));
}

// Short casts look at the static colliders gathered round the one before; they must find what
// the full walk finds as they move along, and after colliders move, arrive or leave beside them.
TEST(Cast, ShortCastsFindWhatTheWholeWorldHoldsAsTheyMoveAndItChanges) {
    PhysicsScene s;
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 12; ++i) {
        boxes.push_back(&s.StaticBox(Vec3(1.5f * static_cast<float>(i), -0.5f - 0.1f * static_cast<float>(i % 3), 0.0f),
                                     Vec3(1.0f, 1.0f, 1.0f)));
    }
    s.Step();
    auto agrees = [&](float x) {
        const Vec3 origin(x, 0.8f, 0.0f);
        RaycastHit hit;
        const bool found = s.world.Raycast(origin, -kUp, hit, 1.5f);
        const std::vector<RaycastHit> all = s.world.RaycastAll(origin, -kUp, 1.5f);
        ASSERT_EQ(found, !all.empty()) << x;
        if (!found) return;
        EXPECT_EQ(hit.collider, all.front().collider) << x;
        EXPECT_EQ(hit.distance, all.front().distance) << x;
    };
    for (float x = -1.0f; x < 19.0f; x += 0.37f) agrees(x);
    // Each change comes beside the casts just made.
    for (float x = 3.0f; x < 6.0f; x += 0.25f) agrees(x);
    boxes[3]->transform.SetPosition(Vec3(4.5f, 0.2f, 0.0f));
    s.Step();
    for (float x = 5.75f; x > 3.0f; x -= 0.25f) agrees(x);
    SceneObject& added = s.StaticBox(Vec3(4.0f, 0.5f, 0.0f), Vec3(0.5f));
    s.Step();
    for (float x = 3.25f; x < 6.0f; x += 0.25f) agrees(x);
    s.runtime.Destroy(added);
    s.runtime.Destroy(*boxes[4]);
    s.Step();
    for (float x = 5.75f; x > 3.0f; x -= 0.25f) agrees(x);
}

TEST(Cast, NearestOfSeveral) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f), "Far");
    SceneObject& nearBox = s.StaticBox(Vec3(0.0f, 0.0f, 2.0f), Vec3(1.0f), "Near");
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Vec3(0.0f), kForward, hit));
    EXPECT_EQ(&hit.collider->Object(), &nearBox);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-6f);
    auto all = s.world.RaycastAll(Vec3(0.0f), kForward);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(all[1].distance, 4.5f, 1e-6f);
}

TEST(Cast, LayerMasks) {
    PhysicsScene s;
    SceneObject& ignored = s.StaticBox(Vec3(0.0f, 2.0f, 0.0f), Vec3(1.0f), "Ignored");
    ignored.SetLayer(PhysicsLayers::kIgnoreRaycast);
    SceneObject& ground = s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f), "Ground");
    ground.SetLayer(LayerMask::NameToLayer("Ground"));
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp, hit));  // default mask skips "Ignore Raycast"
    EXPECT_EQ(&hit.collider->Object(), &ground);
    ASSERT_TRUE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp, hit, kInfinity, LayerMask::Everything()));
    EXPECT_EQ(&hit.collider->Object(), &ignored);
    EXPECT_FALSE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp, kInfinity, LayerMask::GetMask({"Default"})));
    EXPECT_FALSE(s.world.Raycast(Vec3(0.0f, 5.0f, 0.0f), -kUp, kInfinity,
                                 LayerMask::EverythingExcept({"Ground", "Ignore Raycast"})));
}

TEST(Cast, IgnoresAGivenBodyAndTriggers) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f));
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 2.0f, 0.0f), 0.5f);
    SceneObject& trigger = s.StaticBox(Vec3(0.0f, 4.0f, 0.0f), Vec3(1.0f), "Trigger");
    trigger.GetComponent<BoxCollider>()->SetTrigger(true);
    QueryFilter filter;
    filter.ignoreBody = &ball;
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Vec3(0.0f, 10.0f, 0.0f), -kUp, hit, kInfinity, filter));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-6f);
    filter.ignoreBody = nullptr;
    ASSERT_TRUE(s.world.Raycast(Vec3(0.0f, 10.0f, 0.0f), -kUp, hit, kInfinity, filter));
    EXPECT_EQ(hit.Rigidbody(), &ball);
    filter.hitTriggers = true;
    ASSERT_TRUE(s.world.Raycast(Vec3(0.0f, 10.0f, 0.0f), -kUp, hit, kInfinity, filter));
    EXPECT_EQ(&hit.collider->Object(), &trigger);
}

TEST(Cast, Linecast) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f), Vec3(1.0f));
    RaycastHit hit;
    ASSERT_TRUE(s.world.Linecast(Vec3(-3.0f, 0.0f, 0.0f), Vec3(3.0f, 0.0f, 0.0f), hit));
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-6f);
    EXPECT_FALSE(s.world.Linecast(Vec3(-3.0f, 0.0f, 0.0f), Vec3(-0.6f, 0.0f, 0.0f)));
}

// A path cast finds what a line cast per segment finds, hit for hit, ties between colliders at
// the same distance included: boxes side by side share faces, a body and a mesh join them, and
// the paths are ballistic arcs in every direction (some with segments of no length).
TEST(Cast, APathCastMatchesALinecastPerSegment) {
    PhysicsScene s;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) s.StaticBox(Vec3(i * 1.0f, 0.0f, j * 1.0f), Vec3(1.0f, 0.2f + 0.1f * ((i + j) % 3), 1.0f));
    }
    SceneObject& moved = s.StaticBox(Vec3(2.5f, 1.0f, 2.5f), Vec3(1.0f));
    s.StaticBox(Vec3(3.5f, 1.0f, 2.5f), Vec3(1.0f));
    s.StaticMesh(PhysicsScene::Grid(8, 1.0f, -0.5f));
    s.DynamicSphere(Vec3(1.0f, 2.0f, 4.0f), 0.5f);
    s.Step();
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int hits = 0;
    for (int path = 0; path < 300; ++path) {
        // Paths in turn look at much the same leaves; half-way one of them moves and another
        // comes.
        if (path == 150) {
            RaycastHit across;  // a path round the whole scene first, whatever it meets
            s.world.LinecastPath(std::vector<Vec3>{Vec3(-1.0f, -1.0f, -1.0f), Vec3(7.0f, 7.0f, 7.0f)}, across);
            moved.transform.SetPosition(Vec3(1.5f, 1.6f, 4.0f));
            s.StaticBox(Vec3(4.0f, 1.8f, 1.0f), Vec3(1.5f, 0.5f, 1.5f), "Late");
            s.Step();
        }
        std::vector<Vec3> points{Vec3(next() * 6.0f - 0.5f, 1.0f + next() * 3.0f, next() * 6.0f - 0.5f)};
        Vec3 v(next() * 8.0f - 4.0f, next() * 6.0f - 2.0f, next() * 8.0f - 4.0f);
        if (path % 7 == 0) v = Vec3(0.0f, -3.0f, 0.0f);  // straight down onto shared edges
        const int segments = 1 + path % 40;
        for (int k = 0; k < segments; ++k) {
            const Vec3 p = points.back();
            points.push_back(path % 11 == 0 && k == 1 ? p : p + v * 0.02f + Vec3(0.0f, -9.81f * 0.0002f, 0.0f));
            v.y -= 9.81f * 0.02f;
        }
        int expected = -1;
        RaycastHit one;
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            if (s.world.Linecast(points[k], points[k + 1], one)) {
                expected = static_cast<int>(k);
                break;
            }
        }
        RaycastHit all;
        const int got = s.world.LinecastPath(points, all);
        ASSERT_EQ(got, expected) << "path " << path;
        if (got < 0) continue;
        ++hits;
        EXPECT_EQ(all.collider, one.collider) << "path " << path;
        EXPECT_EQ(all.point, one.point) << "path " << path;
        EXPECT_EQ(all.distance, one.distance) << "path " << path;
        EXPECT_EQ(all.normal, one.normal) << "path " << path;
    }
    EXPECT_GT(hits, 40);
    RaycastHit untouched;
    untouched.distance = 7.0f;
    EXPECT_EQ(s.world.LinecastPath(std::vector<Vec3>{Vec3(0.0f, 5.0f, 0.0f)}, untouched), -1);
    EXPECT_EQ(untouched.distance, 7.0f);
}

TEST(Cast, HitRecordCanBeClearedAndFilledByHand) {
    RaycastHit hit;
    hit.point = Vec3(1.0f, 2.0f, 3.0f);
    hit.triangleIndex = 7;
    hit.Clear();
    EXPECT_EQ(hit.point, Vec3(0.0f));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.triangleIndex, -1);
    hit.normal = kUp;
    EXPECT_EQ(hit.Rigidbody(), nullptr);
}

TEST(Cast, MeshTriangleAndBarycentric) {
    // A 4 x 4 grid of 1 m quads at y = 0 turned to a slope: the triangle index and weights follow
    // from the point's place in its quad.
    PhysicsScene s;
    MeshCollider& mesh = s.StaticMesh(PhysicsScene::Grid(4, 1.0f, 0.0f));
    mesh.GetTransform().SetPosition(Vec3(10.0f, 1.0f, 0.0f));
    s.Step();  // moved static colliders are taken over at the next step
    struct Case {
        float x, z;  // local point on the grid
    };
    for (const Case& c : {Case{0.25f, 0.75f}, Case{0.75f, 0.25f}, Case{2.1f, 3.6f}, Case{3.9f, 0.05f}, Case{1.0f, 1.5f}}) {
        RaycastHit hit;
        ASSERT_TRUE(s.world.Raycast(Vec3(10.0f + c.x, 5.0f, c.z), -kUp, hit));
        int i = static_cast<int>(std::floor(c.x)), j = static_cast<int>(std::floor(c.z));
        float fx = c.x - static_cast<float>(i), fz = c.z - static_cast<float>(j);
        bool upper = fz >= fx;  // the quad (i, j) splits along its diagonal into upper and lower
        EXPECT_EQ(hit.triangleIndex, 2 * (j * 4 + i) + (upper ? 0 : 1)) << c.x << "," << c.z;
        // Upper: (i, j), (i, j+1), (i+1, j+1); lower: (i, j), (i+1, j+1), (i+1, j).
        Vec3 expected = upper ? Vec3(1.0f - fz, fz - fx, fx) : Vec3(1.0f - fx, fz, fx - fz);
        if (c.x == 1.0f) continue;  // on an edge either triangle is right
        EXPECT_NEAR(glm::distance(hit.barycentricCoordinate, expected), 0.0f, 1e-5f) << c.x << "," << c.z;
        EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
        EXPECT_EQ(hit.normal, kUp);
        // The weights rebuild the point from the triangle's vertices in list order.
        const TriangleMesh& m = *mesh.SharedMesh();
        Vec3 rebuilt = m.vertices[m.triangles[3 * hit.triangleIndex]] * hit.barycentricCoordinate.x +
                       m.vertices[m.triangles[3 * hit.triangleIndex + 1]] * hit.barycentricCoordinate.y +
                       m.vertices[m.triangles[3 * hit.triangleIndex + 2]] * hit.barycentricCoordinate.z;
        EXPECT_NEAR(glm::distance(rebuilt + Vec3(10.0f, 1.0f, 0.0f), hit.point), 0.0f, 1e-5f);
    }
}

TEST(Cast, TerrainTriangleAndBarycentric) {
    // A tilted terrain: height = 0.5 x + 0.25 z (m); 9 x 9 samples over 8 m, 1 m cells.
    PhysicsScene s;
    auto data = std::make_shared<TerrainData>(9, Vec3(8.0f, 10.0f, 8.0f));
    for (int z = 0; z < 9; ++z) {
        for (int x = 0; x < 9; ++x) data->SetNormalizedHeight(x, z, (0.5f * x + 0.25f * z) / 10.0f);
    }
    s.Terrain(data, Vec3(-4.0f, 2.0f, -4.0f));
    Vec3 up = glm::normalize(Vec3(-0.5f, 1.0f, -0.25f));
    for (Vec2 p : {Vec2(0.3f, 0.6f), Vec2(5.8f, 2.1f), Vec2(7.99f, 7.5f), Vec2(4.5f, 0.2f)}) {
        RaycastHit hit;
        ASSERT_TRUE(s.world.Raycast(Vec3(-4.0f + p.x, 50.0f, -4.0f + p.y), -kUp, hit));
        EXPECT_NEAR(hit.point.y, 2.0f + 0.5f * p.x + 0.25f * p.y, 1e-4f);
        EXPECT_NEAR(glm::distance(hit.normal, up), 0.0f, 1e-5f);
        int i = static_cast<int>(p.x), j = static_cast<int>(p.y);
        float fx = p.x - i, fz = p.y - j;
        bool upper = fz >= fx;
        EXPECT_EQ(hit.triangleIndex, 2 * (j * 8 + i) + (upper ? 0 : 1));
        Vec3 expected = upper ? Vec3(1.0f - fz, fz - fx, fx) : Vec3(1.0f - fx, fz, fx - fz);
        EXPECT_NEAR(glm::distance(hit.barycentricCoordinate, expected), 0.0f, 1e-4f);
        Vec3 v0, v1, v2;
        data->TriangleVertices(hit.triangleIndex, v0, v1, v2);
        Vec3 rebuilt = v0 * hit.barycentricCoordinate.x + v1 * hit.barycentricCoordinate.y + v2 * hit.barycentricCoordinate.z;
        EXPECT_NEAR(glm::distance(rebuilt + Vec3(-4.0f, 2.0f, -4.0f), hit.point), 0.0f, 1e-4f);
    }
    // A slanting ray walks the cells until it meets the surface.
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Vec3(-4.0f + 0.5f, 30.0f, -4.0f + 0.5f), Vec3(0.2f, -1.0f, 0.1f), hit));
    Vec3 local = hit.point - Vec3(-4.0f, 2.0f, -4.0f);
    EXPECT_NEAR(local.y, 0.5f * local.x + 0.25f * local.z, 1e-4f);
    // Outside the field there is nothing.
    EXPECT_FALSE(s.world.Raycast(Vec3(5.0f, 50.0f, 0.0f), -kUp));
}

// The cell walk skips the cells a cast passes high over or deep under; what it finds must still be
// what a test of every triangle finds, down to casts that skim the bumps by a hair.
TEST(Cast, ATerrainCastFindsWhatATestOfEveryTriangleFinds) {
    PhysicsScene s;
    constexpr int n = 17;
    auto data = std::make_shared<TerrainData>(n, Vec3(16.0f, 4.0f, 16.0f));
    auto height = [](float x, float z) { return 1.5f + std::sin(1.3f * x) * std::cos(0.7f * z) + 0.1f * x; };
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) data->SetNormalizedHeight(x, z, height(float(x), float(z)) / 4.0f);
    }
    s.Terrain(data, Vec3(0.0f));
    auto everyTriangle = [&](const Vec3& origin, const Vec3& unit, float length, float& nearest) {
        nearest = std::numeric_limits<float>::infinity();
        for (int t = 0; t < 2 * (n - 1) * (n - 1); ++t) {
            Vec3 v0, v1, v2, bary;
            data->TriangleVertices(t, v0, v1, v2);
            raymath::RayResult r;
            if (raymath::RayTriangle(origin, unit, length, v0, v1, v2, r, bary)) nearest = std::min(nearest, r.t);
        }
        return std::isfinite(nearest);
    };
    int casts = 0, hits = 0;
    for (int i = 0; i < 800; ++i) {
        // Start above a sample (or below it, for the second half), then head off at a shallow
        // slope over (under) the bumps: some just clear them, some skim them, some dig in.
        const float side = i < 400 ? 1.0f : -1.0f;
        const int j = i % 400;
        const float x = 0.5f + static_cast<float>(j % 20) * 0.75f, z = 0.3f + static_cast<float>(j / 20) * 0.77f;
        const float clear = (static_cast<float>(j % 7) - 1.0f) * 0.004f;
        const Vec3 origin(x, height(std::round(x), std::round(z)) + side * (1.0f + clear), z);
        const float yaw = 0.37f * static_cast<float>(j);
        for (float drop : {0.0f, -0.02f, -0.1f, -0.4f}) {
            const Vec3 unit = glm::normalize(Vec3(std::cos(yaw), side * drop, std::sin(yaw)));
            for (float length : {0.8f, 3.0f, 12.0f}) {
                RaycastHit hit;
                float nearest = 0.0f;
                const bool expected = everyTriangle(origin, unit, length, nearest);
                ASSERT_EQ(s.world.Raycast(origin, unit, hit, length), expected) << i << " " << drop << " " << length;
                ++casts;
                if (!expected) continue;
                ++hits;
                // The world's cast goes through the collider's frame, so to the rounding of that.
                EXPECT_NEAR(hit.distance, nearest, 1e-5f * length) << i << " " << drop << " " << length;
            }
        }
    }
    // Both kinds in good number.
    EXPECT_GT(hits, casts / 5);
    EXPECT_LT(hits, casts * 4 / 5);
}

TEST(Cast, SphereCastLandsOnTheSurface) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f));
    RaycastHit hit;
    ASSERT_TRUE(s.world.SphereCast(Vec3(1.0f, 5.0f, 1.0f), 0.5f, -kUp, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(hit.normal, kUp), 0.0f, 1e-4f);
    EXPECT_FALSE(s.world.SphereCast(Vec3(1.0f, 5.0f, 1.0f), 0.5f, -kUp, hit, 4.0f));
}

// A cube as a triangle list: corners at +-0.5, two triangles per face.
std::shared_ptr<TriangleMesh> Cube() {
    auto mesh = std::make_shared<TriangleMesh>();
    for (int i = 0; i < 8; ++i) {
        mesh->vertices.push_back(Vec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    }
    mesh->triangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                       2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    mesh->RecalculateNormals();
    return mesh;
}

TEST(Cast, ConvexMeshOnABody) {
    PhysicsScene s;
    s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f));
    SceneObject& o = s.scene.CreateObject("Rock");
    o.transform.SetPosition(Vec3(0.0f, 2.0f, 0.0f));
    RigidBody& body = o.AddComponent<RigidBody>();
    MeshCollider& hull = o.AddComponent<MeshCollider>();
    hull.SetConvex(true);
    hull.SetSharedMesh(Cube());
    EXPECT_NEAR(hull.Volume(), 1.0f, 1e-5f);
    s.Step(150);
    EXPECT_NEAR(body.Position().y, 0.5f, 0.01f);
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Vec3(0.1f, 5.0f, 0.2f), -kUp, hit));
    EXPECT_EQ(hit.collider, &hull);
    EXPECT_NEAR(hit.point.y, body.Position().y + 0.5f, 1e-3f);
    EXPECT_EQ(hit.triangleIndex, -1);
    Vec3 centre = body.Position();
    ASSERT_TRUE(hull.Raycast(centre + Vec3(-3.0f, 0.1f, 0.0f), kRight, hit, kInfinity));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, -kRight), 0.0f, 1e-4f);
    EXPECT_FALSE(hull.Raycast(centre, kRight, hit, kInfinity));  // from inside
}

// A small, thin convex hull (a tyre's: three sixteen-sided rings, 0.35 m across its rim and
// 6 cm wide, bevelled to 0.32 m on its sides) is cast against as itself, not as the slab between
// its two sides.
TEST(Cast, ASmallThinConvexHullIsCastAgainstItsOwnFaces) {
    PhysicsScene s;
    auto mesh = PhysicsScene::TyreHull();
    SceneObject& o = s.scene.CreateObject("Tyre");
    MeshCollider& tyre = o.AddComponent<MeshCollider>();
    tyre.SetConvex(true);
    tyre.SetSharedMesh(mesh);

    RaycastHit hit;
    // Along the axle onto a side: the side's plane.
    ASSERT_TRUE(tyre.Raycast(Vec3(-1.0f, 0.1f, 0.0f), kRight, hit, kInfinity));
    EXPECT_NEAR(hit.distance, 0.97f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, -kRight), 0.0f, 1e-4f);
    // From above onto the rim's top, a corner of the ring 0.35 m up.
    ASSERT_TRUE(tyre.Raycast(Vec3(0.0f, 1.0f, 0.0f), -kUp, hit, kInfinity));
    EXPECT_NEAR(hit.distance, 0.65f, 1e-4f);
    EXPECT_GT(hit.normal.y, 0.5f);  // one of the faces meeting there
    // Through the plane of its sides, beyond the rim: nothing there.
    EXPECT_FALSE(tyre.Raycast(Vec3(-1.0f, 0.45f, 0.0f), kRight, hit, kInfinity));
    EXPECT_FALSE(tyre.Raycast(Vec3(0.0f, 0.45f, -1.0f), kForward, hit, kInfinity));
    EXPECT_FALSE(tyre.Raycast(Vec3(0.0f, 0.0f, 0.0f), kForward, hit, kInfinity));  // from inside
}

TEST(Cast, ColliderAloneIgnoresTheRest) {
    PhysicsScene s;
    SceneObject& a = s.StaticBox(Vec3(0.0f, 0.0f, 2.0f), Vec3(1.0f), "A");
    SceneObject& b = s.StaticBox(Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f), "B");
    (void)a;
    RaycastHit hit;
    ASSERT_TRUE(b.GetComponent<Collider>()->Raycast(Vec3(0.0f), kForward, hit, kInfinity));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-6f);
}

}  // namespace
