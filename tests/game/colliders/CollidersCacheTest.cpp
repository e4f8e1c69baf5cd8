/*
 * Checks the lookup from a collider to a cached entry which tells, for a wheel contact, the
 * surface weights and the normal to use. The fixture supplies a runtime, a scene and helpers; a
 * test then either wraps one collider directly in a cached type or creates a CollidersCache, which
 * wraps the colliders it finds at creation and again on Rebuild. Colliders must therefore exist
 * before one of those two steps. Most contacts are filled in by hand so that the expected values
 * can be worked out, while one test goes all the way from a raycast to the entry. The last tests
 * cover the table that maps tags and paint layers to surfaces, and its JSON form.
 */
#include "game/colliders/CollidersCache.h"

#include <gtest/gtest.h>

// A collider kind the cache does not know needs a shape type to compile against; it never enters a
// world, so no shape is ever made.
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/colliders/CachedMeshCollider.h"
#include "game/colliders/CachedPrimitiveCollider.h"
#include "game/colliders/CachedTerrainCollider.h"

using namespace engine;
using namespace Scripts::Colliders;

namespace {

// Derives straight from Collider, so it matches none of the kinds the cache can wrap. Its
// overrides return placeholder values, and CreateShape gives null, so it has to stay disabled.
class OddCollider : public Collider {
public:
    float Volume() const override { return 1.0f; }
    Vec3 LocalCenter() const override { return Vec3(0.0f); }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3&) override { return nullptr; }
    bool RaycastLocal(const Vec3&, const Vec3&, float, const Vec3&, RaycastHit&) const override { return false; }
    Vec3 ShapeOffset(const Vec3&) const override { return Vec3(0.0f); }
};

// The order is default, dirt, grass, rock, wood, so Weights(0, 0, 0, 1, 0) means all rock.
SurfaceWeights Weights(float d, float dirt, float grass, float rock, float wood) {
    return SurfaceWeights{d, dirt, grass, rock, wood};
}

// Returns a shared, read-only table, so one mapping can serve several entries, as the tag test
// does.
std::shared_ptr<const CollidersSurfaceMapping> Mapping(std::vector<SurfaceMapping<int>> terrain,
                                                       std::vector<SurfaceMapping<std::string>> objects = {}) {
    return std::make_shared<const CollidersSurfaceMapping>(std::move(terrain), std::move(objects));
}

// Layer i lands in weight slot i + 1, because slot 0 is the default surface: a texel of (0.25,
// 0.75, 0, 0) becomes the weights (0, 0.25, 0.75, 0, 0).
const std::vector<SurfaceMapping<int>> kFourLayers{
    {0, SurfaceType::DIRT}, {1, SurfaceType::GRASS}, {2, SurfaceType::ROCK}, {3, SurfaceType::WOOD}};

class CollidersCacheTest : public ::testing::Test {
protected:
    // Asks for the physics world before a test adds its first collider. The members declared below
    // are initialised before this body runs, so the runtime is ready to use.
    CollidersCacheTest() { PhysicsWorld::Of(runtime); }

    SceneObject& Object(const std::string& name, const std::string& tag = "Untagged") {
        SceneObject& object = scene.CreateObject(name);
        object.SetTag(tag);
        object.SetLayer(PhysicsLayers::kGround);
        return object;
    }

    // The batch delays the start of the cache until this method returns, so SurfaceMappings is set
    // before the first colliders are wrapped. Colliders added after the call are not in the cache
    // until Rebuild.
    CollidersCache& MakeCache(std::shared_ptr<const CollidersSurfaceMapping> mapping) {
        SceneObject& object = scene.CreateObject("Cache");
        ActivationBatch batch(runtime);
        auto& cache = object.AddComponent<CollidersCache>();
        cache.SurfaceMappings = std::move(mapping);
        return cache;
    }

    // A terrain at (10, 0, 20), 100 m by 50 m, with a 4 x 4 splat map.
    TerrainCollider& Terrain(const Vec4& texelAtColumn1Row2) {
        SceneObject& object = Object("Terrain");
        object.transform.SetPosition(Vec3(10.0f, 0.0f, 20.0f));
        auto data = std::make_shared<TerrainData>(5, Vec3(100.0f, 10.0f, 50.0f));
        AlphaMap splat(4, 4);
        // All other texels are pure layer 0, so reading the wrong one shows up as full weight on
        // the first layer.
        splat.Fill(Vec4(1.0f, 0.0f, 0.0f, 0.0f));
        splat.SetPixel(1, 2, texelAtColumn1Row2);
        data->SetAlphamapTexture(0, splat);
        auto& terrain = object.AddComponent<TerrainCollider>();
        terrain.SetTerrainData(data);
        return terrain;
    }

    // A point in texel (1, 2) of that terrain: u = 1.5, v = 2.5.
    static SimWheelContact OnTexel1Row2(Collider& collider) {
        SimWheelContact hit;
        hit.collider = &collider;
        // Gives (47.5, 0, 51.25), which is 0.375 and 0.625 of the way across the terrain; times 4
        // texels that is 1.5 and 2.5. The halves hit the centre of the texel, so rounding cannot
        // tip the lookup into a neighbour.
        hit.point = Vec3(10.0f + 100.0f * 1.5f / 4.0f, 0.0f, 20.0f + 50.0f * 2.5f / 4.0f);
        hit.normal = kUp;
        return hit;
    }

    // Must stay above scene: members are initialised in the order of their declaration, and scene
    // refers to a scene made by this runtime.
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Park");
};

}  // namespace

TEST_F(CollidersCacheTest, InstanceFailsBeforeTheCacheExistsAndAfterItIsGone) {
    try {
        CollidersCache::Instance();
        FAIL() << "no cache yet";
    } catch (const NullReferenceError& error) {
        EXPECT_STREQ(error.what(), "Scripts.Colliders.CollidersCache instance not created yet");
    }
    CollidersCache& cache = MakeCache(nullptr);
    EXPECT_EQ(&CollidersCache::Instance(), &cache);
    // The instance has to be given up during the destruction itself, as no frame runs before the
    // next check.
    runtime.DestroyImmediate(cache.Object());
    EXPECT_THROW(CollidersCache::Instance(), NullReferenceError);
}

TEST_F(CollidersCacheTest, EmptyCachePrintsHeaderAndSizeZero) {
    CollidersCache& cache = MakeCache(nullptr);
    EXPECT_EQ(cache.ToString(), "Elements in cache:\nCache size 0");
}

TEST_F(CollidersCacheTest, WrapsEveryColliderOnActiveObjectsAtCreation) {
    Object("Crate").AddComponent<BoxCollider>();
    Object("Ball").AddComponent<SphereCollider>();
    Object("Log").AddComponent<CapsuleCollider>();
    SceneObject& hidden = Object("Hidden");
    hidden.AddComponent<BoxCollider>();
    hidden.SetActive(false);
    CollidersCache& cache = MakeCache(nullptr);
    // Entries keep the order in which the objects were created, and each prints the name of its
    // object.
    EXPECT_EQ(cache.ToString(), "Elements in cache:\nCrate\nBall\nLog\nCache size 3");
    // TryFind answers null for an uncached collider, where Find throws.
    EXPECT_EQ(cache.TryFind(hidden.GetComponent<Collider>()), nullptr);

    // Later colliders wait for the next rebuild.
    auto& late = Object("Late").AddComponent<BoxCollider>();
    EXPECT_THROW(cache.Find(&late), NotFoundError);
    cache.Rebuild();
    EXPECT_NO_THROW(cache.Find(&late));
    // Rebuild starts over and does not append: Crate, Ball, Log and Late make 4, with no
    // duplicates and with Hidden still left out.
    EXPECT_EQ(cache.Count(), 4u);
}

TEST_F(CollidersCacheTest, FindFailsForNoColliderAndForAnUncachedOne) {
    CollidersCache& cache = MakeCache(nullptr);
    // A null collider and an unknown one raise different errors, so a caller can tell a contact
    // without a collider from a cache that is out of date.
    EXPECT_THROW(cache.Find(nullptr), NullReferenceError);
    auto& box = Object("Crate").AddComponent<BoxCollider>();
    EXPECT_THROW(cache.Find(&box), NotFoundError);
    EXPECT_EQ(cache.Count(), 0u) << "Find never adds";
}

TEST_F(CollidersCacheTest, UnknownColliderStopsTheRebuildThere) {
    CollidersCache& cache = MakeCache(nullptr);
    Object("Before").AddComponent<BoxCollider>();
    {
        // Kept out of the world: disabled before it is enabled.
        ActivationBatch batch(runtime);
        // Rebuild visits a disabled collider as long as its object is active; otherwise this one
        // would be passed over and nothing would be thrown.
        Object("Strange").AddComponent<OddCollider>().SetEnabled(false);
    }
    Object("After").AddComponent<BoxCollider>();
    try {
        cache.Rebuild();
        FAIL() << "an unknown collider must stop the rebuild";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Unknown type of collider: Strange");
    }
    // There is no rollback. What was wrapped before the error stays and what comes after is not
    // reached, so a caller that catches the error is left with a partly filled cache.
    EXPECT_EQ(cache.ToString(), "Elements in cache:\nBefore\nCache size 1");
}

TEST_F(CollidersCacheTest, PrimitiveWeightsComeFromTheTag) {
    struct Case {
        std::string tag;
        SurfaceWeights expected;
    };
    auto mapping = Mapping(kFourLayers, {{"Rock", SurfaceType::ROCK}, {"Planks", SurfaceType::WOOD}});
    // A tag without a mapping is no error for an object: it gets the full weight on the default
    // surface, just like an untagged one.
    for (const Case& c : {Case{"Untagged", Weights(1, 0, 0, 0, 0)}, Case{"Unmapped", Weights(1, 0, 0, 0, 0)},
                          Case{"Rock", Weights(0, 0, 0, 1, 0)}, Case{"Planks", Weights(0, 0, 0, 0, 1)}}) {
        auto& box = Object("Box", c.tag).AddComponent<BoxCollider>();
        CachedPrimitiveCollider entry(box, mapping);
        SimWheelContact hit;
        hit.collider = &box;
        // Tilted on purpose, so that an entry returning plain up instead of the contact's own
        // normal would fail.
        hit.normal = Normalized(Vec3(0.1f, 1.0f, 0.0f));
        EXPECT_EQ(entry.GetSurfaceWeights(hit), c.expected) << c.tag;
        EXPECT_EQ(entry.GetInterpolatedNormal(hit), hit.normal);
    }
}

TEST_F(CollidersCacheTest, TerrainWeightsAreTheSplatTexelUnderTheContact) {
    struct Case {
        const char* what;
        std::vector<SurfaceMapping<int>> layers;
        Vec4 texel;
        SurfaceWeights expected;
    };
    // Layers 0 and 1 share DIRT. With 0.5 on each the result is 0.5 and not 1: a weight is
    // assigned, not added, so the weights of such a texel can total less than 1.
    const std::vector<SurfaceMapping<int>> twoDirt{
        {0, SurfaceType::DIRT}, {1, SurfaceType::DIRT}, {2, SurfaceType::ROCK}, {3, SurfaceType::WOOD}};
    for (const Case& c : {Case{"four layers", kFourLayers, Vec4(0.25f, 0.75f, 0, 0), Weights(0, 0.25f, 0.75f, 0, 0)},
                          Case{"later layer overwrites", twoDirt, Vec4(0.5f, 0.5f, 0, 0), Weights(0, 0.5f, 0, 0, 0)},
                          Case{"all four channels", kFourLayers, Vec4(0.1f, 0.2f, 0.3f, 0.4f),
                               Weights(0, 0.1f, 0.2f, 0.3f, 0.4f)}}) {
        TerrainCollider& terrain = Terrain(c.texel);
        CachedTerrainCollider entry(terrain, Mapping(c.layers));
        EXPECT_EQ(entry.GetSurfaceWeights(OnTexel1Row2(terrain)), c.expected) << c.what;
    }
}

TEST_F(CollidersCacheTest, TerrainLayerWithoutMappingIsNotFound) {
    TerrainCollider& terrain = Terrain(Vec4(0.0f));
    // The splat map has four channels but only layers 0 and 1 are mapped. The texel is all zero,
    // so the lookup fails even for layers that have no weight at the contact.
    CachedTerrainCollider entry(terrain, Mapping({{0, SurfaceType::DIRT}, {1, SurfaceType::GRASS}}));
    EXPECT_THROW(entry.GetSurfaceWeights(OnTexel1Row2(terrain)), NotFoundError);
}

TEST_F(CollidersCacheTest, TerrainNormalIsTheHeightFieldsSmoothNormal) {
    TerrainCollider& terrain = Terrain(Vec4(0.0f));
    auto data = terrain.GetTerrainData();
    // A ramp along x: every sample's height grows with its column.
    std::vector<float> heights;
    // Samples go in row by row, and each row reads 0, 0.2, 0.4, 0.6, 0.8.
    for (int z = 0; z < 5; ++z) {
        for (int x = 0; x < 5; ++x) heights.push_back(0.2f * static_cast<float>(x));
    }
    data->SetNormalizedHeights(heights);
    // The collider was given its data before the heights changed, so it has to be told to take
    // them in again.
    terrain.RefreshHeights();
    CachedTerrainCollider entry(terrain);
    SimWheelContact hit = OnTexel1Row2(terrain);
    const Vec3 normal = entry.GetInterpolatedNormal(hit);
    // The height field is asked at fractions of the terrain's size, not at world positions: (47.5
    // - 10) / 100 = 0.375 and (51.25 - 20) / 50 = 0.625.
    EXPECT_EQ(normal, data->GetInterpolatedNormal(0.375f, 0.625f));
    EXPECT_LT(normal.x, 0.0f) << "leans away from the rising side";
}

TEST_F(CollidersCacheTest, ConcaveMeshNormalInterpolatesVertexNormals) {
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)};
    // The three normals differ from one another, so mixing up the order of the vertices or of the
    // weights changes the result.
    mesh->normals = {Normalized(Vec3(-1, 1, 0)), Vec3(0, 1, 0), Normalized(Vec3(1, 1, 1))};
    mesh->triangles = {0, 1, 2};
    SceneObject& object = Object("Mesh");
    // The turn and the scale of 3 are there to show which parts of the object's transform reach
    // the normal.
    const Quat turn = Euler(0.0f, 0.0f, 90.0f);
    object.transform.SetRotation(turn);
    object.transform.SetLocalScale(Vec3(3.0f));
    auto& collider = object.AddComponent<MeshCollider>();
    collider.SetSharedMesh(mesh);
    CachedMeshCollider entry(collider);

    SimWheelContact hit;
    hit.collider = &collider;
    hit.normal = Vec3(0.0f, 1.0f, 0.0f);
    hit.triangleIndex = 0;
    struct Case {
        Vec3 barycentric;
        Vec3 local;
    };
    for (const Case& c : {Case{Vec3(1, 0, 0), mesh->normals[0]}, Case{Vec3(0, 0, 1), mesh->normals[2]},
                          Case{Vec3(0.2f, 0.3f, 0.5f),
                               mesh->normals[0] * 0.2f + mesh->normals[1] * 0.3f + mesh->normals[2] * 0.5f}}) {
        // Each component weighs the vertex in the same place of the triangle: (1, 0, 0) gives the
        // first vertex's normal, (0, 0, 1) the third's. The mixed case comes out about 0.8 long,
        // so a caller that needs unit length has to normalise the result.
        hit.barycentricCoordinate = c.barycentric;
        const Vec3 expected = turn * c.local;  // rotated, not scaled, not renormalised
        const Vec3 normal = entry.GetInterpolatedNormal(hit);
        EXPECT_NEAR(Distance(normal, expected), 0.0f, 1e-6f);
    }

    // The triangle index and barycentric weights are kept, so the missing collider alone causes
    // the fallback, although the entry has a collider of its own.
    SimWheelContact loose = hit;
    loose.collider = nullptr;
    EXPECT_EQ(entry.GetInterpolatedNormal(loose), hit.normal) << "no collider: the contact's own normal";
}

TEST_F(CollidersCacheTest, ConvexMeshUsesTheContactNormal) {
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    mesh->triangles = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    mesh->RecalculateNormals();
    auto& collider = Object("Hull").AddComponent<MeshCollider>();
    collider.SetConvex(true);
    collider.SetSharedMesh(mesh);
    CachedMeshCollider entry(collider);
    SimWheelContact hit;
    hit.collider = &collider;
    hit.normal = Normalized(Vec3(0.3f, 1.0f, 0.0f));
    // The contact names a triangle and weights just as a concave hit would, and the mesh has
    // vertex normals, so only the convex flag keeps the entry from interpolating.
    hit.triangleIndex = 0;
    hit.barycentricCoordinate = Vec3(1, 0, 0);
    EXPECT_EQ(entry.GetInterpolatedNormal(hit), hit.normal);
}

// The whole path as the wheels use it: a cast onto a cached mesh, its hit turned into a contact
// record, the entry found by the collider.
TEST_F(CollidersCacheTest, CastOnACachedMeshGivesTheInterpolatedNormal) {
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {Vec3(-5, 0, -5), Vec3(-5, 0, 5), Vec3(5, 0, -5), Vec3(5, 0, 5)};
    // Both left vertices share one normal and both right vertices the other, so the blend depends
    // on x alone, whichever triangle is hit.
    mesh->normals = {Normalized(Vec3(-1, 2, 0)), Normalized(Vec3(-1, 2, 0)), Normalized(Vec3(1, 2, 0)),
                     Normalized(Vec3(1, 2, 0))};
    mesh->triangles = {0, 1, 2, 2, 1, 3};
    SceneObject& object = Object("Ramp", "Planks");
    object.AddComponent<MeshCollider>().SetSharedMesh(mesh);
    // Created after the mesh collider, so the collider is wrapped at once and no Rebuild is
    // needed.
    CollidersCache& cache = MakeCache(Mapping(kFourLayers, {{"Planks", SurfaceType::WOOD}}));
    runtime.Frame(0.02);  // the world takes the collider in

    RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::Of(runtime).Raycast(Vec3(2.5f, 3.0f, 0.0f), -kUp, hit, 10.0f));
    // The contact has to carry over the collider for the lookup, and the triangle and barycentric
    // weights for the normal.
    SimWheelContact contact = ToSimWheelContact(hit);
    ICachedCollider& entry = cache.Find(contact.collider);
    EXPECT_EQ(entry.ToString(), "Ramp");
    EXPECT_TRUE(entry.Equals(hit.collider));
    EXPECT_EQ(entry.GetSurfaceWeights(contact), Weights(0, 0, 0, 0, 1));
    // x = 2.5 is three quarters of the way from the left edge: the normal leans three quarters right.
    const Vec3 normal = entry.GetInterpolatedNormal(contact);
    // The hit lies in the second triangle, with weights 0.5, 0.25 and 0.25 on vertices 2, 1 and 3.
    // Only vertex 1 is on the left, hence 0.25 against 0.75. The sum is left unnormalised, as the
    // entry leaves it.
    const Vec3 expected = Normalized(Vec3(-1, 2, 0)) * 0.25f + Normalized(Vec3(1, 2, 0)) * 0.75f;
    EXPECT_NEAR(Distance(normal, expected), 0.0f, 1e-4f);
}

TEST_F(CollidersCacheTest, EntriesStandForTheirCollider) {
    auto& a = Object("A").AddComponent<BoxCollider>();
    auto& b = Object("B").AddComponent<BoxCollider>();
    // Two separate entries on one collider must count as equal, since equality goes by the
    // collider and not by the entry's own address.
    CachedPrimitiveCollider first(a), again(a), other(b);
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
    EXPECT_TRUE(first == static_cast<Collider&>(a));
    EXPECT_EQ(first.GetHashCode(), again.GetHashCode());
    // The hash comes from the collider's instance id, which keeps it in step with equality: equal
    // entries hash alike.
    EXPECT_EQ(first.GetHashCode(), std::hash<int>()(a.InstanceId()));
    EXPECT_EQ(other.ToString(), "B");
}

TEST(CollidersSurfaceMapping, LooksUpTagsAndPaintLayers) {
    CollidersSurfaceMapping mapping({{0, SurfaceType::GRASS}, {3, SurfaceType::ROCK}}, {{"Bridge", SurfaceType::WOOD}});
    // One for each weight slot, the default surface included.
    EXPECT_EQ(CollidersSurfaceMapping::Surfaces, 5);
    EXPECT_EQ(mapping.GetObjectSurface("Bridge"), SurfaceType::WOOD);
    EXPECT_EQ(mapping.GetObjectSurface("Nothing"), SurfaceType::DEFAULT);
    // Layers are found by their key, not by their place in the list: layer 3 is the second entry
    // here.
    EXPECT_EQ(mapping.GetTerrainSurface(3), SurfaceType::ROCK);
    // Unlike an unlisted tag, an unlisted paint layer has no default to fall back on.
    EXPECT_THROW(mapping.GetTerrainSurface(1), NotFoundError);
}

TEST(CollidersSurfaceMapping, AKeyListedTwiceIsAnError) {
    // The check is made on construction, so a table with an ambiguous key never comes into being.
    // Tags and layers are checked separately, with the other list empty.
    EXPECT_THROW(CollidersSurfaceMapping({{0, SurfaceType::GRASS}, {0, SurfaceType::ROCK}}, {}), ArgumentError);
    EXPECT_THROW(CollidersSurfaceMapping({}, {{"A", SurfaceType::ROCK}, {"A", SurfaceType::DIRT}}), ArgumentError);
}

TEST(CollidersSurfaceMapping, LoadsFromJson) {
    // A surface may be given by name or by number; the 3 is read as ROCK.
    auto data = nlohmann::json::parse(R"({
        "TerrainMappings": [{"Value": 0, "Surface": "GRASS"}, {"Value": 1, "Surface": 3}],
        "ObjectMappings": [{"Value": "Bridge", "Surface": "WOOD"}]
    })");
    CollidersSurfaceMapping mapping = CollidersSurfaceMapping::FromJson(data, "Surfaces.json");
    EXPECT_EQ(mapping.GetTerrainSurface(0), SurfaceType::GRASS);
    EXPECT_EQ(mapping.GetTerrainSurface(1), SurfaceType::ROCK);
    EXPECT_EQ(mapping.GetObjectSurface("Bridge"), SurfaceType::WOOD);

    struct Case {
        const char* json;
        const char* fragment;
    };
    // The cases are an unknown surface name, a layer key that is not a number, an entry without a
    // surface, and a root that is not an object. Each message must name the file as well as the
    // spot, so that a bad entry can be found in the data.
    for (Case c : {Case{R"({"ObjectMappings": [{"Value": "A", "Surface": "LAVA"}]})", "ObjectMappings[0]"},
                   Case{R"({"TerrainMappings": [{"Value": "x", "Surface": "DIRT"}]})", "TerrainMappings[0]"},
                   Case{R"({"TerrainMappings": [{"Value": 1}]})", "Surface"}, Case{R"([1, 2])", "Surfaces.json"}}) {
        try {
            CollidersSurfaceMapping::FromJson(nlohmann::json::parse(c.json), "Surfaces.json");
            // Records the failure and goes on to the next case, where FAIL would leave the whole
            // test.
            ADD_FAILURE() << c.json;
        } catch (const DataError& error) {
            EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("Surfaces.json"), std::string::npos) << error.what();
        }
    }
}
