/*
 * Loads the riding scenes into a real runtime and examines them through the physics world, as a
 * vehicle would meet them. A small fixture registers, ensures and loads one scene by name, and its
 * downward ray sees the ground layer only. The tests then compare what the rays hit with the
 * scene's spawn pose, with the angle in its name, or with the park layout it holds. Each fixture
 * owns its own runtime, and the collider cache is reached through a global accessor that answers
 * for the loaded scene, so it must be fetched after the fixture is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/park/RidingGround.h"
#include "content/park/RidingScenes.h"
#include "content/park/RidingSurfaces.h"
#include "engine/core/Errors.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"
#include "engine/vehicle/SimWheelContact.h"
#include "game/colliders/CollidersCache.h"

namespace {

using namespace Content;
using engine::RaycastHit;
using engine::Vec3;
using Scripts::Colliders::CollidersCache;
using Scripts::Colliders::SurfaceType;

// A runtime with the riding scenes registered and one of them loaded.
struct Riding {
    engine::Runtime runtime{0.02};
    // Must stay declared below the runtime: members are initialised in declaration order, and this
    // one is looked up from it.
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(runtime);
    engine::Scene* scene = nullptr;

    // The order matters: the scenes are registered first, then the name is ensured, which is what
    // makes an angle such as "slope:12.5" loadable, and only then is the scene loaded.
    explicit Riding(const std::string& name) {
        RegisterRidingScenes(runtime.Scenes());
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(EnsureRidingScene(runtime.Scenes(), name));
        scene = &runtime.Scenes().LoadScene(name);
    }

    // The ground straight below (x, from, z), on the "Ground" layer only.
    bool Down(float x, float z, RaycastHit& hit, float from = 500.0f) const {
        // Trees, posts, fence and tape poles are on other layers, so the ray passes through them.
        // From the default 500 m it reaches down to -1500 m; steep scenes pass a start height near
        // the expected ground instead.
        return world.Raycast(Vec3(x, from, z), -engine::kUp, hit, 2000.0f, engine::LayerMask::GetMask({"Ground"}));
    }
};

// Degrees from the vertical: 0 on level ground, and equal to the incline on a plane.
float Tilt(const Vec3& normal) { return engine::Angle(normal, engine::kUp); }

TEST(RidingScenes, EveryGroundColliderIsOnTheGroundLayerAndObstaclesAreNot) {
    for (const std::string name : {"Park", "flat", "jump", "slope:20"}) {
        Riding r(name);
        int ground = 0, edges = 0, poles = 0;
        for (engine::Collider* c : r.runtime.Scenes().FindComponents<engine::Collider>()) {
            // Poles and fence are sorted out first and skip the rest of the loop, so they neither
            // meet the ban on boxes nor count as ground.
            if (c->Object().Name() == "TapePole") {
                EXPECT_EQ(c->Layer(), engine::PhysicsLayers::kIgnoreRaycast) << name << ": the tape's poles are no ground";
                ++poles;
                continue;
            }
            if (c->CompareTag(RidingTags::kWorldEdge)) {
                EXPECT_EQ(c->Layer(), engine::PhysicsLayers::kDefault) << name << ": the fence is no ground";
                ++edges;
                continue;
            }
            EXPECT_EQ(dynamic_cast<engine::BoxCollider*>(c), nullptr) << name << ": no boxes as ground";
            const bool obstacle = c->CompareTag(RidingTags::kTree) || c->CompareTag(RidingTags::kPost);
            if (obstacle) {
                EXPECT_EQ(c->Layer(), engine::PhysicsLayers::kDefault) << c->Name();
            } else {
                EXPECT_EQ(c->Layer(), engine::PhysicsLayers::kGround) << name << ": " << c->Name();
                ++ground;
            }
        }
        EXPECT_GT(ground, 0) << name;
        // rfind with position 0 is a prefix test: "slope:20" expects no fence, the other scenes
        // four walls.
        EXPECT_EQ(edges, name.rfind("slope", 0) == 0 ? 0 : 4) << name << ": a wall on each side";
        EXPECT_EQ(poles, name == "Park" ? 24 : 0) << name << ": twelve on each side of the first run";
    }
}

TEST(RidingScenes, EachSceneHasItsColliderCacheWrappingEveryCollider) {
    for (const std::string name : {"Park", "flat", "jump", "slope:10"}) {
        Riding r(name);
        CollidersCache* cache = r.runtime.Scenes().FindComponent<CollidersCache>();
        ASSERT_NE(cache, nullptr) << name;
        // Each pass loads a new scene in a new runtime, so this also shows that the global
        // accessor follows to the current scene's cache.
        EXPECT_EQ(&CollidersCache::Instance(), cache);
        // The search is by base class, so colliders that are not ground, such as the fence and the
        // poles, must be in the cache too.
        EXPECT_EQ(cache->Count(), r.runtime.Scenes().FindComponents<engine::Collider>().size()) << name;
        ASSERT_NE(cache->SurfaceMappings, nullptr);
    }
}

TEST(RidingScenes, StartPoseObjectMatchesTheSpawnPose) {
    for (const std::string name : {"Park", "flat", "jump", "slope:15"}) {
        Riding r(name);
        const SpawnPose spawn = SpawnPoseOf(*r.scene);
        engine::SceneObject* start = r.runtime.Scenes().FindWithTag(RidingTags::kStartPose);
        ASSERT_NE(start, nullptr) << name;
        EXPECT_LT(engine::Distance(start->transform.Position(), spawn.position), 1e-4f) << name;
        // A loose bound of about 45 degrees: it only asks that both face the same way.
        EXPECT_GT(engine::Dot(start->transform.Forward(), spawn.Forward()), 0.7f) << name;
        // The spawn point lies on the ground: a short ray down from just above it lands on it.
        RaycastHit hit;
        // Offset and ray both follow the ground normal, so the distance is 2 m on any incline.
        // Cast straight down at 15 degrees it would be 2 / cos(15°) = 2.07 m, outside the
        // tolerance.
        const Vec3 above = spawn.position + spawn.groundNormal * 2.0f;
        ASSERT_TRUE(r.world.Raycast(above, -spawn.groundNormal, hit, 5.0f, engine::LayerMask::GetMask({"Ground"})))
            << name;
        EXPECT_NEAR(hit.distance, 2.0f, 0.01f) << name;
        EXPECT_LT(engine::Angle(hit.normal, spawn.groundNormal), 0.5f) << name;
    }
}

// A ball the size of a wheel dropped just above the spawn of each scene.
engine::RigidBody& DropBall(Riding& r, float radius) {
    const SpawnPose spawn = SpawnPoseOf(*r.scene);
    engine::SceneObject& ball = r.scene->CreateObject("Ball");
    // Leaves a gap of 5 cm between ball and ground, measured along the normal, so the ball starts
    // free of the surface on a slope as well.
    ball.transform.SetPosition(spawn.position + spawn.groundNormal * (radius + 0.05f));
    ball.AddComponent<engine::SphereCollider>().SetRadius(radius);
    auto& body = ball.AddComponent<engine::RigidBody>();
    body.SetMass(10.0f);
    // The scene owns the ball; the reference is good only as long as the fixture lives.
    return body;
}

TEST(RidingScenes, ABallDroppedAtTheSpawnRestsOnLevelGroundAndRollsDownTheSlope) {
    for (const std::string name : {"Park", "flat", "jump"}) {
        Riding r(name);
        engine::RigidBody& ball = DropBall(r, 0.35f);
        const Vec3 start = SpawnPoseOf(*r.scene).position;
        // 100 frames of 0.02 s give the ball two seconds to settle.
        for (int i = 0; i < 100; ++i) r.runtime.Frame(0.02);
        const Vec3 p = ball.GetTransform().Position();
        EXPECT_LT(glm::length(Vec3(p.x - start.x, 0.0f, p.z - start.z)), 0.05f) << name;
        EXPECT_NEAR(p.y - start.y, 0.35f, 0.02f) << name << ": resting on the ground, not in it";
        EXPECT_LT(engine::Magnitude(ball.Velocity()), 0.05f) << name;
    }
    Riding r("slope:10");
    engine::RigidBody& ball = DropBall(r, 0.35f);
    const Vec3 start = ball.GetTransform().Position();
    for (int i = 0; i < 100; ++i) r.runtime.Frame(0.02);
    const Vec3 moved = ball.GetTransform().Position() - start;
    // A solid ball rolling without slip gains 5/7 * g * sin(10°), about 1.2 m/s², which makes
    // roughly 2.4 m in two seconds. The bound sits a little below, leaving time for the short
    // drop.
    EXPECT_GT(moved.z, 2.0f) << "rolls down the fall line, ahead of the spawn heading";
    // Drift is measured against the distance rolled: at 2.4 m, less than 2.4 cm to the side.
    EXPECT_LT(std::fabs(moved.x), 0.01f * moved.z);
}

TEST(FlatScene, LevelGroundAtLeastAKilometreAcrossWithTheSpawnAtItsCentre) {
    Riding r("flat");
    const SpawnPose spawn = SpawnPoseOf(*r.scene);
    EXPECT_LT(engine::Magnitude(spawn.position), 1e-5f);
    EXPECT_LT(engine::Angle(spawn.Forward(), engine::kForward), 1e-3f);
    // The outermost rays lie at -500 and 500 on both axes, so the ground must still be there at
    // both ends of the kilometre.
    for (float x : {-500.0f, -250.0f, 0.0f, 333.0f, 500.0f}) {
        for (float z : {-500.0f, -1.0f, 17.0f, 500.0f}) {
            RaycastHit hit;
            ASSERT_TRUE(r.Down(x, z, hit)) << x << ", " << z;
            EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
            EXPECT_LT(Tilt(hit.normal), 1e-3f);
        }
    }
}

TEST(SlopeScene, PlaneInclinedByTheNamedAngleFallingAlongTheSpawnHeading) {
    for (const float degrees : {3.0f, 12.5f, 20.0f, 35.0f}) {
        // The angle travels as text: it is written into the name here and has to be read back from
        // it when the scene is ensured.
        Riding r(SlopeSceneName(degrees));
        const SpawnPose spawn = SpawnPoseOf(*r.scene);
        EXPECT_LT(engine::Angle(spawn.Forward(), engine::kForward), 1e-3f);
        // Along the surface from the spawn, down the fall line, for 600 m.
        const Vec3 down = glm::normalize(engine::ProjectOnPlane(spawn.Forward(), spawn.groundNormal));
        // Starts a metre above the spawn so that the first sample passes the strict "lower than
        // before" check.
        float lastY = spawn.position.y + 1.0f;
        for (float s = 0.0f; s <= 600.0f; s += 50.0f) {
            const Vec3 p = spawn.position + down * s;
            for (float side : {-20.0f, 0.0f, 20.0f}) {
                RaycastHit hit;
                // The ray starts 50 m above the expected point, not at a fixed height, because the
                // ground falls far below the spawn: about 344 m after 600 m at 35 degrees.
                ASSERT_TRUE(r.Down(p.x + side, p.z, hit, p.y + 50.0f)) << degrees << " at " << s;
                EXPECT_NEAR(Tilt(hit.normal), degrees, 0.02f) << degrees << " at " << s;
                // The normal leans towards +z: the ground falls ahead of the rider.
                if (degrees > 0.0f) {
                    EXPECT_GT(hit.normal.z, 0.0f);
                }
            }
            RaycastHit centre;
            ASSERT_TRUE(r.Down(p.x, p.z, centre, p.y + 50.0f));
            EXPECT_LT(centre.point.y, lastY);
            lastY = centre.point.y;
        }
        // The drop over 600 m along the surface is 600 sin(angle).
        RaycastHit top, bottom;
        ASSERT_TRUE(r.Down(spawn.position.x, spawn.position.z, top, spawn.position.y + 50.0f));
        const Vec3 far = spawn.position + down * 600.0f;
        ASSERT_TRUE(r.Down(far.x, far.z, bottom, far.y + 50.0f));
        // At 3 degrees the drop is 31.4 m, at 35 degrees 344.1 m; 5 cm of error is allowed for
        // both.
        EXPECT_NEAR(top.point.y - bottom.point.y, 600.0f * std::sin(degrees * engine::kDeg2Rad), 0.05f);
    }
}

TEST(SlopeScene, NamesAreParsedAndOnlyPlausibleAnglesAccepted) {
    EXPECT_EQ(ParseSlopeSceneName("slope:12.5"), 12.5f);
    EXPECT_EQ(ParseSlopeSceneName("slope:0"), 0.0f);
    // Everything after the colon must be a number: nothing at all and trailing letters both give
    // an empty result instead of zero or 12.
    EXPECT_FALSE(ParseSlopeSceneName("slope:").has_value());
    EXPECT_FALSE(ParseSlopeSceneName("slope:12deg").has_value());
    EXPECT_FALSE(ParseSlopeSceneName("Park").has_value());
    // The name carries no padding zeros, so equal angles give the same scene name.
    EXPECT_EQ(SlopeSceneName(7.5f), "slope:7.5");
    engine::Runtime runtime;
    RegisterRidingScenes(runtime.Scenes());
    EXPECT_TRUE(EnsureRidingScene(runtime.Scenes(), "Park"));
    EXPECT_TRUE(EnsureRidingScene(runtime.Scenes(), "slope:8"));
    EXPECT_TRUE(runtime.Scenes().IsRegistered("slope:8"));
    // An angle out of range and an unknown name are refused with false, not with an exception.
    EXPECT_FALSE(EnsureRidingScene(runtime.Scenes(), "slope:95"));
    EXPECT_FALSE(EnsureRidingScene(runtime.Scenes(), "slope:-3"));
    EXPECT_FALSE(EnsureRidingScene(runtime.Scenes(), "hills"));
    engine::Scene& scene = runtime.Scenes().CreateScene("scratch");
    // Building directly bypasses the check on the name, so the builder has to reject the angle
    // itself. The limit lies above the 35 degrees ridden earlier and below 80.
    EXPECT_THROW(BuildSlope(scene, 80.0f), engine::ArgumentError);
}

// Heights of the jump scene's ground along its centre line, by ray casts every centimetre.
struct JumpProfile {
    // Parallel lists: index i means the same ray in all three.
    std::vector<float> z, y;
    std::vector<Vec3> normal;
};

JumpProfile MeasureJump(const Riding& r, float from, float to) {
    JumpProfile p;
    for (float z = from; z <= to; z += 0.01f) {
        RaycastHit hit;
        // A miss adds to none of the lists, which keeps them aligned. The position is stored per
        // sample because it cannot be worked out from the index after a miss.
        if (!r.Down(0.0f, z, hit, 10.0f)) continue;
        p.z.push_back(z);
        p.y.push_back(hit.point.y);
        p.normal.push_back(hit.normal);
    }
    return p;
}

TEST(JumpScene, KickerLipIsFortyMetresAheadAtOnePointTwoMetresAndThirtyDegrees) {
    Riding r("jump");
    const SpawnPose spawn = SpawnPoseOf(*r.scene);
    EXPECT_LT(engine::Magnitude(spawn.position), 1e-5f);
    const JumpProfile p = MeasureJump(r, 30.0f, 42.0f);
    size_t lip = 0;
    for (size_t i = 0; i < p.y.size(); ++i) {
        // The strict comparison keeps the first of several equally high samples, the one nearest
        // the rider.
        if (p.y[i] > p.y[lip]) lip = i;
    }
    EXPECT_NEAR(p.z[lip], 40.0f, 0.02f);
    EXPECT_NEAR(p.y[lip], 1.2f, 0.01f);
    // The riding surface just before the lip.
    ASSERT_GT(lip, 10u);
    // Five samples back is 5 cm before the lip, still on the face and clear of the edge.
    EXPECT_NEAR(Tilt(p.normal[lip - 5]), 30.0f, 1.0f);
    EXPECT_LT(p.normal[lip - 5].z, 0.0f) << "the face looks back at the approaching rider";
    // Level ground up to the start of the transition, tangent to it.
    for (size_t i = 0; i < p.z.size() && p.z[i] < 35.0f; ++i) EXPECT_NEAR(p.y[i], 0.0f, 1e-3f);
}

TEST(JumpScene, AFlightFromTheLipAtRidingSpeedLandsOnTheLandingAboutASecondLater) {
    Riding r("jump");
    const float lipAngle = 30.0f * engine::kDeg2Rad;
    struct Case {
        float speed, minTime, maxTime;
    };
    // At 8 m/s the point would need about 1.05 s to fall to level ground, so the upper limit of
    // 1.0 s shows that the raised landing catches it. At 9 m/s level ground takes about 1.14 s,
    // within the limit, and there the collider's name decides.
    for (const Case c : {Case{8.0f, 0.6f, 1.0f}, Case{9.0f, 0.8f, 1.25f}}) {
        // A point leaving the lip 1.2 m up; the first ground it crosses along the parabola.
        Vec3 previous(0.0f, 1.2f + 0.01f, 40.0f);
        // At 8 m/s this is 4 m/s up and 6.93 m/s forward. The flight starts 1 cm above the lip so
        // that the first segment does not touch the kicker.
        const Vec3 v(0.0f, c.speed * std::sin(lipAngle), c.speed * std::cos(lipAngle));
        bool landed = false;
        for (float t = 0.001f; t < 3.0f && !landed; t += 0.001f) {
            const Vec3 now(0.0f, 1.21f + v.y * t - 0.5f * 9.81f * t * t, 40.0f + v.z * t);
            RaycastHit hit;
            // Casting from the last point to this one leaves no gaps along the path; a segment is
            // only about a centimetre long.
            if (r.world.Linecast(previous, now, hit, engine::LayerMask::GetMask({"Ground"}))) {
                landed = true;
                EXPECT_EQ(hit.collider->Name(), "Landing") << c.speed << " m/s";
                EXPECT_GT(t, c.minTime) << c.speed << " m/s";
                EXPECT_LT(t, c.maxTime) << c.speed << " m/s";
            }
            previous = now;
        }
        EXPECT_TRUE(landed);
    }
}

TEST(ParkScene, RaysFromAboveHitTheTerrainWhereTheLayoutSaysWithNormalsUp) {
    Riding r("Park");
    // Taken from the loaded scene, so rays and expected heights refer to the same park.
    const ParkLayout& park = *RidingGround::Of(*r.scene).Layout();
    int terrainHits = 0;
    for (float x = -190.0f; x <= 190.0f; x += 19.7f) {
        for (float z = -190.0f; z <= 190.0f; z += 23.3f) {
            RaycastHit hit;
            ASSERT_TRUE(r.Down(x, z, hit)) << x << ", " << z;
            EXPECT_GT(hit.normal.y, 0.5f) << x << ", " << z;
            // Features are ground as well, but the layout's height describes the bare terrain, so
            // hits on them are not compared.
            if (dynamic_cast<engine::TerrainCollider*>(hit.collider) == nullptr) continue;
            ++terrainHits;
            EXPECT_NEAR(hit.point.y, park.TerrainHeight(x, z), 0.01f) << x << ", " << z;
        }
    }
    // The grid has 20 x 17 = 340 rays, so no more than 39 may land on features.
    EXPECT_GT(terrainHits, 300);
}

TEST(ParkScene, TheTrailReadsAsDirtAndTheFeaturesAsTheirMaterial) {
    Riding r("Park");
    const ParkLayout& park = *RidingGround::Of(*r.scene).Layout();
    CollidersCache& cache = CollidersCache::Instance();
    for (size_t i = 0; i < park.trail.size(); i += 7) {
        const Vec3 p = park.trail[i].position;
        RaycastHit hit;
        ASSERT_TRUE(r.Down(p.x, p.z, hit));
        // Surface lookups work on wheel contacts, so the ray hit is converted into one first.
        const auto weights = cache.Find(hit.collider).GetSurfaceWeights(engine::ToSimWheelContact(hit));
        if (hit.collider->CompareTag(RidingTags::kWood)) {
            // A feature is one material throughout and reads exactly 1, whereas the painted
            // terrain below is only held to more than 0.99.
            EXPECT_EQ(weights[static_cast<int>(SurfaceType::WOOD)], 1.0f);
        } else if (hit.collider->CompareTag(RidingTags::kRock)) {
            EXPECT_EQ(weights[static_cast<int>(SurfaceType::ROCK)], 1.0f);
        } else {
            EXPECT_GT(weights[static_cast<int>(SurfaceType::DIRT)], 0.99f) << "at " << park.trail[i].distance;
        }
    }
}

TEST(ParkScene, FeaturesAreRiddenOnFromAboveWithSmoothNormalsFacingUp) {
    Riding r("Park");
    const ParkLayout& park = *RidingGround::Of(*r.scene).Layout();
    CollidersCache& cache = CollidersCache::Instance();
    for (const ParkFeature& f : park.features) {
        float length = 0.0f;
        // Features extend along their local +z from the origin, so the largest z is the length.
        for (const Vec3& v : f.mesh->vertices) length = std::max(length, v.z);
        // Along the feature's centre line: wherever it stands out of the trail, a ray from above
        // lands on it, on a surface facing up.
        int onFeature = 0, rays = 0;
        // The ray count rises in the loop header so that rays skipped by the continue below are
        // counted too. A quarter of a metre is left out at either end.
        for (float z = 0.25f; z < length - 0.25f; z += 0.25f, ++rays) {
            const Vec3 p = f.position + f.rotation * Vec3(0.1f, 0.0f, z);
            RaycastHit hit;
            ASSERT_TRUE(r.Down(p.x, p.z, hit)) << f.name;
            // Where the feature lies below the trail surface, the ray meets the terrain first;
            // that is allowed, within the limit checked after the loop.
            if (hit.collider->Name() != f.name) continue;
            ++onFeature;
            ASSERT_NE(dynamic_cast<engine::MeshCollider*>(hit.collider), nullptr) << f.name;
            EXPECT_GT(hit.normal.y, 0.5f) << f.name << " at " << z;
            const Vec3 smooth = cache.Find(hit.collider).GetInterpolatedNormal(engine::ToSimWheelContact(hit));
            EXPECT_GT(smooth.y, 0.5f) << f.name << " at " << z;
            // Crease vertices keep their own normals, so the smooth normal stays near the face's;
            // on the rocks it follows a curvature the 15 cm grid only approximates.
            const float tolerance = f.kind == FeatureKind::RockGarden ? 25.0f : 12.0f;
            EXPECT_LT(engine::Angle(smooth, hit.normal), tolerance) << f.name << " at " << z;
        }
        // Without this a feature buried in the ground would pass, its checks never having run. A 5
        // m feature gets 18 rays, of which at least 7 must hit it.
        EXPECT_GT(onFeature, rays / 3) << f.name;
    }
}

}  // namespace
