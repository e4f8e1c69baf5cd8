/*
 * Builds the scenes the bike rides in: the generated park and the test grounds made of plain
 * meshes (flat, slope, jump, drop). A build starts with the ground root and its spawn pose, adds
 * the ground and the start pose, and ends with the colliders cache. The park is cut into steps
 * that hand their results on through shared slots, with the layout and the terrain's collision
 * shape made on worker threads. Slope and drop scenes carry their number in their name, so they
 * are parsed, checked and registered when asked for, while the bounds of a scene are worked out
 * from its name alone.
 */
#include "content/park/RidingScenes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "content/park/FeatureMeshes.h"
#include "content/park/ParkGenerator.h"
#include "content/park/RidingGround.h"
#include "content/park/TrailCourse.h"
#include "content/park/RidingSurfaces.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/physics/AlphaMap.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/TerrainData.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "game/colliders/CollidersCache.h"
#include "game/environment/TrailBand.h"

namespace Content {

using engine::Quat;
using engine::SceneObject;
using engine::TriangleMesh;
using engine::Vec3;

namespace {

using MeshPtr = std::shared_ptr<const TriangleMesh>;

// The component goes on a root object because RidingGround::Of looks nowhere else. The test
// grounds pass a null layout; a timed course is set afterwards by the scenes that have one.
SceneObject& MakeGroundRoot(engine::Scene& scene, const SpawnPose& spawn, std::shared_ptr<const ParkLayout> layout) {
    SceneObject& root = scene.CreateObject("Ground");
    root.SetLayer(engine::PhysicsLayers::kGround);
    auto& ground = root.AddComponent<RidingGround>();
    ground.SetSpawn(spawn);
    ground.SetLayout(std::move(layout));
    return root;
}

SceneObject& AddMeshGround(SceneObject& parent, const std::string& name, const char* tag, MeshPtr mesh,
                           const Vec3& position, const Quat& rotation) {
    SceneObject& object = parent.CreateChild(name);
    object.SetTag(tag);
    object.SetLayer(engine::PhysicsLayers::kGround);
    object.transform.SetPositionAndRotation(position, rotation);
    object.AddComponent<engine::MeshCollider>().SetSharedMesh(std::move(mesh));
    return object;
}

// The same spawn pose is also kept in RidingGround; both must come from one SpawnPose, or the
// marker and the stored start would disagree.
void AddStartPose(engine::Scene& scene, const SpawnPose& spawn) {
    SceneObject& start = scene.CreateObject("StartPose");
    start.SetTag(RidingTags::kStartPose);
    start.transform.SetPositionAndRotation(spawn.position, spawn.SurfaceRotation());
}

// The world's edge: four walls standing on the sides of the rectangle from `min` to `max` (x and z),
// from `bottom` up to `top`, outside it. On the default layer, so the wheels and the landing
// prediction do not take them for ground; the bike's and the rider's shapes meet them.
void AddWorldEdge(engine::Scene& scene, const Vec3& min, const Vec3& max, float bottom, float top) {
    constexpr float kThickness = 2.0f;
    SceneObject& edge = scene.CreateObject("WorldEdge");
    edge.SetLayer(engine::PhysicsLayers::kDefault);
    const float height = top - bottom;
    const float midY = 0.5f * (top + bottom);
    const Vec3 centre = 0.5f * (min + max);
    const Vec3 extent = max - min;
    struct Wall {
        Vec3 position, size;
    };
    // Each centre is moved out by half the thickness, so the inner faces lie exactly on the
    // rectangle. The two x walls are longer by one thickness at each end and so close the corners:
    // around a 400 m square they are 404 m long, the z walls 400 m.
    const Wall walls[] = {
        {Vec3(min.x - 0.5f * kThickness, midY, centre.z), Vec3(kThickness, height, extent.z + 2.0f * kThickness)},
        {Vec3(max.x + 0.5f * kThickness, midY, centre.z), Vec3(kThickness, height, extent.z + 2.0f * kThickness)},
        {Vec3(centre.x, midY, min.z - 0.5f * kThickness), Vec3(extent.x, height, kThickness)},
        {Vec3(centre.x, midY, max.z + 0.5f * kThickness), Vec3(extent.x, height, kThickness)},
    };
    for (const Wall& w : walls) {
        SceneObject& wall = edge.CreateChild("Wall");
        wall.SetTag(RidingTags::kWorldEdge);
        wall.SetLayer(engine::PhysicsLayers::kDefault);
        wall.transform.SetPosition(w.position);
        wall.AddComponent<engine::BoxCollider>().SetSize(w.size);
    }
}

// Around a level square of side `size` centred on the origin.
void AddLevelWorldEdge(engine::Scene& scene, float size, float wallHeight) {
    // The walls start 10 m below the level ground, so there is no gap under them; a wallHeight of
    // 20 gives boxes 30 m tall.
    AddWorldEdge(scene, Vec3(-0.5f * size, 0.0f, -0.5f * size), Vec3(0.5f * size, 0.0f, 0.5f * size), -10.0f,
                 wallHeight);
}

// Last, so that its creation (which wraps every collider of the loaded scenes) sees them all.
void AddCollidersCache(engine::Scene& scene) {
    SceneObject& object = scene.CreateObject("CollidersCache");
    object.AddComponent<Scripts::Colliders::CollidersCache>().SurfaceMappings = RidingSurfaceMapping();
}

// Poles along both edges of the first run (trail points 14 to 58, every fourth), 1.4 m beyond the
// riding surface, each sunk 0.9 m so it stands 1.1 m out of the ground; the tape is tied 1.9 m up.
void AddTapePoles(engine::Scene& scene, const ParkLayout& park) {
    // The loop below reads the trail up to index 58; a shorter trail gets neither poles nor bands.
    if (park.trail.size() < 60) return;
    const float halfWidth = 2.0f;  // the trail's riding surface is about 4 m wide
    for (int side = -1; side <= 1; side += 2) {
        SceneObject& band = scene.CreateObject(side < 0 ? kTapeBandLeft : kTapeBandRight);
        // Twelve poles a side, at the same trail points on both sides, so they stand in pairs.
        for (size_t i = 14; i <= 58; i += 4) {
            const TrailPoint& p = park.trail[i];
            // 3.4 m from the centre line. Only x and z of this point are used: the ground beside
            // the trail need not be level with it, so the height is sampled again from the
            // terrain.
            const Vec3 foot = p.position + p.Right() * (static_cast<float>(side) * (halfWidth + 1.4f));
            SceneObject& pole = scene.CreateObject("TapePole");
            pole.SetParent(&band);
            // Local z up, from the pole's foot to its tip.
            pole.transform.SetPosition(Vec3(foot.x, park.TerrainHeight(foot.x, foot.z) - 0.9f, foot.z));
            pole.transform.SetRotation(engine::Euler(-90.0f, 0.0f, 0.0f));
            pole.SetLayer(engine::PhysicsLayers::kIgnoreRaycast);
            auto& box = pole.AddComponent<engine::BoxCollider>();
            // The box spans 0 to 2 m along the pole's local z, so its lower end is at the object's
            // position, 0.9 m under the ground. The tie at 1.9 m along the pole is therefore 1.0 m
            // above the ground.
            box.SetCenter(Vec3(0.0f, 0.0f, 1.0f));
            box.SetSize(Vec3(0.05f, 0.05f, 2.0f));
            pole.AddComponent<Scripts::Scenes::TrailBandPole>();
            SceneObject& tie = scene.CreateObject("TapeTie");
            tie.SetParent(&pole);
            tie.transform.SetLocalPosition(Vec3(0.0f, 0.0f, 1.9f));
        }
    }
}

// ParkSteps calls this on a worker thread, so it should touch nothing but the layout, which is
// const, and the data it creates.
std::shared_ptr<engine::TerrainData> MakeTerrainData(const std::shared_ptr<const ParkLayout>& park) {
    const ParkLayout& layout = *park;
    auto data = std::make_shared<engine::TerrainData>(layout.resolution, layout.size);
    data->SetNormalizedHeights(layout.heights);
    // The collider reads the layout's own paint (laid out as the map's texels), not a copy of it.
    data->SetAlphamapTexture(0, engine::AlphaMap(layout.splatResolution, layout.splatResolution,
                                                 std::shared_ptr<const std::vector<engine::Vec4>>(park, &layout.splat)));
    data->SetDetailObjectDensity(1.0f);
    return data;
}

// The side length is kept and the cell size gives way: a 10 m side with 3 m cells rounds to 3
// cells of about 3.33 m. At least one cell remains when the cell is larger than the plane.
MeshPtr FlatPlane(const TestGroundSettings& s) {
    const int cells = std::max(1, static_cast<int>(std::lround(s.flatSize / s.flatCell)));
    return std::make_shared<const TriangleMesh>(FeatureMeshes::Plane(s.flatSize, s.flatSize, cells, cells));
}

}  // namespace

// The async policy matters to callers that poll: a deferred task would never report ready to a
// zero wait. If generation throws, the exception stays in the shared future and every get() raises
// it again; generation is not retried.
std::shared_future<std::shared_ptr<const ParkLayout>> DefaultParkLayoutAsync() {
    // Generated once, on a worker thread: the first ask starts it and every later one shares it.
    static const std::shared_future<std::shared_ptr<const ParkLayout>> s_layout =
        std::async(std::launch::async, [] { return std::make_shared<const ParkLayout>(ParkGenerator::Generate()); }).share();
    return s_layout;
}

// Blocks until the layout is generated, so it does not suit a caller that must keep drawing
// frames.
std::shared_ptr<const ParkLayout> DefaultParkLayout() { return DefaultParkLayoutAsync().get(); }

void BuildPark(engine::Scene& scene) { BuildPark(scene, DefaultParkLayout()); }

void BuildPark(engine::Scene& scene, std::shared_ptr<const ParkLayout> layout) {
    // The first step of ParkSteps reads a null layout as "not ready yet", so a null given here has
    // to be told apart as an error before the steps are made.
    if (!layout) throw engine::ArgumentError("BuildPark: no park layout given");
    for (const engine::SceneLoadStep& step : ParkSteps(scene, [layout] { return layout; }).steps) step();
}

// Returns the build as ordered steps; a step returns true when it is done and false while it still
// waits. layoutReady must not block if the steps run between frames: it returns null until the
// layout exists. The steps are created before there is any layout or object, hence the shared
// slots that an earlier step fills and later ones read.
engine::SceneLoadPlan ParkSteps(engine::Scene& scene, std::function<std::shared_ptr<const ParkLayout>()> layoutReady) {
    // The scene lives until the load's steps are done or the scene is gone (then the steps are
    // dropped unrun), so the steps may hold it by reference.
    auto layout = std::make_shared<std::shared_ptr<const ParkLayout>>();
    // The slots for objects hold plain pointers: the objects belong to the scene, not to the plan.
    auto root = std::make_shared<SceneObject*>(nullptr);
    engine::SceneLoadPlan plan;
    // The later steps dereference the layout without a check, so none of them may run before this
    // one has returned true.
    plan.Then([layout, layoutReady] {
        *layout = layoutReady();
        return static_cast<bool>(*layout);
    });
    // The terrain's triangle tree is the heaviest piece: built on a worker thread while its
    // object waits inactive, then switched on.
    auto terrainBuilt = std::make_shared<std::future<void>>();
    auto terrain = std::make_shared<SceneObject*>(nullptr);
    plan.Then([&scene, layout, root, terrain, terrainBuilt] {
        const ParkLayout& park = **layout;
        *root = &MakeGroundRoot(scene, park.start, *layout);
        (*root)->GetComponent<RidingGround>()->SetCourse(ParkCourse(park));
        SceneObject& object = (*root)->CreateChild("Terrain");
        // Switched off before the collider is added, so the component is not live while it has no
        // terrain data and the worker is still filling it.
        object.SetActive(false);
        object.SetLayer(engine::PhysicsLayers::kGround);
        // The origin is the terrain's low corner, not its centre; heights and paint are laid out
        // from there towards +x and +z.
        object.transform.SetPosition(park.origin);
        auto* collider = &object.AddComponent<engine::TerrainCollider>();
        *terrain = &object;
        *terrainBuilt = std::async(std::launch::async, [collider, layout] {
            collider->SetTerrainData(MakeTerrainData(*layout));
            collider->PrebuildShape();
        });
        return true;
    });
    plan.Then([terrain, terrainBuilt] {
        // A zero wait only asks and does not block the frame. get() empties the future, so this
        // step must not be run again once it has returned true.
        if (terrainBuilt->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        terrainBuilt->get();  // a failure on the worker is raised here
        (*terrain)->SetActive(true);
        return true;
    });
    plan.Then([layout, root] {
        SceneObject& features = (*root)->CreateChild("Features");
        features.SetLayer(engine::PhysicsLayers::kGround);
        // Each feature brings its own mesh, tag and pose, so all kinds take the same path here and
        // a new kind needs no change.
        for (const ParkFeature& f : (*layout)->features) {
            AddMeshGround(features, f.name, f.tag.c_str(), f.mesh, f.position, f.rotation);
        }
        return true;
    });
    plan.Then([&scene, layout] {
        SceneObject& obstacles = scene.CreateObject("Obstacles");
        // Trees and posts are numbered apart, each from 1 in layout order; reordering the
        // obstacles in the layout renames the objects.
        int trees = 0, posts = 0;
        for (const ParkObstacle& o : (*layout)->obstacles) {
            const bool tree = o.kind == ObstacleKind::Tree;
            SceneObject& object =
                obstacles.CreateChild(engine::Format("{0} {1}", tree ? "Tree" : "Post", tree ? ++trees : ++posts));
            object.SetTag(tree ? RidingTags::kTree : RidingTags::kPost);
            // As with the world's edge, the default layer keeps the wheels from taking a trunk or
            // a post for ground.
            object.SetLayer(engine::PhysicsLayers::kDefault);
            object.transform.SetPosition(o.position);
            auto& capsule = object.AddComponent<engine::CapsuleCollider>();
            capsule.SetDirection(1);
            capsule.SetRadius(o.radius);
            capsule.SetHeight(o.height);
            // The obstacle's position is its foot, so the capsule, which stands along y, is raised
            // by half its height: one 6 m tall has its centre at 3 m.
            capsule.SetCenter(Vec3(0.0f, 0.5f * o.height, 0.0f));
        }
        const ParkLayout& park = **layout;
        // Heights are normalised, so the peak is scaled by size.y before the wall is added. With a
        // peak of 0.6, a vertical size of 80 m and a 20 m wall, the top is 48 + 20 = 68 m above
        // the origin.
        float highest = 0.0f;
        for (float h : park.heights) highest = std::max(highest, h);
        AddWorldEdge(scene, park.origin, park.origin + park.size, park.origin.y - 10.0f,
                     park.origin.y + highest * park.size.y + park.edgeWallHeight);
        AddTapePoles(scene, park);
        AddStartPose(scene, park.start);
        AddCollidersCache(scene);
        return true;
    });
    return plan;
}

void BuildFlat(engine::Scene& scene, const TestGroundSettings& settings) {
    SpawnPose spawn;  // the centre, facing +z
    SceneObject& root = MakeGroundRoot(scene, spawn, nullptr);
    AddMeshGround(root, "Flat ground", RidingTags::kDirt, FlatPlane(settings), Vec3(0.0f), engine::Identity());
    AddLevelWorldEdge(scene, settings.flatSize, settings.edgeWallHeight);
    AddStartPose(scene, spawn);
    AddCollidersCache(scene);
}

void BuildSlope(engine::Scene& scene, float degrees, const TestGroundSettings& settings) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(degrees >= 0.0f && degrees <= settings.maxSlope)) {
        throw engine::ArgumentError(
            engine::Format("A slope scene needs an angle from 0 to {0} degrees, not {1}", settings.maxSlope, degrees));
    }
    // A positive turn about +x takes +z downwards: the plane falls along +z, the spawn faces down it.
    const Quat tilt = engine::Euler(degrees, 0.0f, 0.0f);
    SpawnPose spawn;
    // The point is chosen on the untilted plane, measured from its upper (-z) end, and then turned
    // with it, so it lies on the surface. For a 100 m slope of 30 degrees and a start 10 m from
    // the top, z = -40 becomes y = 20, z = -34.6.
    spawn.position = tilt * Vec3(0.0f, 0.0f, -0.5f * settings.slopeLength + settings.slopeSpawnFromTop);
    // The normal is turned by the same tilt; with the default one the start pose would not follow
    // the slope.
    spawn.groundNormal = tilt * engine::kUp;
    SceneObject& root = MakeGroundRoot(scene, spawn, nullptr);
    const int across = std::max(1, static_cast<int>(std::lround(settings.slopeWidth / settings.slopeCell)));
    const int along = std::max(1, static_cast<int>(std::lround(settings.slopeLength / settings.slopeCell)));
    AddMeshGround(root, "Slope ground", RidingTags::kDirt,
                  std::make_shared<const TriangleMesh>(
                      FeatureMeshes::Plane(settings.slopeWidth, settings.slopeLength, across, along)),
                  Vec3(0.0f), tilt);
    AddStartPose(scene, spawn);
    AddCollidersCache(scene);
}

void BuildJump(engine::Scene& scene, const TestGroundSettings& settings) {
    SpawnPose spawn;
    SceneObject& root = MakeGroundRoot(scene, spawn, nullptr);
    // The course and the meshes below are both derived from these settings, so pass the same
    // object to each or the timing will not match the jump.
    root.GetComponent<RidingGround>()->SetCourse(JumpCourse(settings));
    AddMeshGround(root, "Flat ground", RidingTags::kDirt, FlatPlane(settings), Vec3(0.0f), engine::Identity());
    // Where the lip and the knuckle lie along each profile's own z axis. Subtracting them places
    // the meshes by those points instead of by their starts: with lipDistance 30, lipZ 3, gap 6
    // and knuckleZ 1, the kicker sits at 27 and the landing at 35, so the knuckle is at 36, 6 m
    // past the lip.
    float lipZ = 0.0f, knuckleZ = 0.0f;
    const Profile kicker = FeatureMeshes::KickerProfile(settings.kicker, &lipZ);
    const Profile landing = FeatureMeshes::LandingProfile(settings.landing, &knuckleZ);
    AddMeshGround(root, "Kicker", RidingTags::kDirt,
                  std::make_shared<const TriangleMesh>(FeatureMeshes::Extrude(kicker, settings.kicker.width)),
                  Vec3(0.0f, 0.0f, settings.lipDistance - lipZ), engine::Identity());
    AddMeshGround(root, "Landing", RidingTags::kDirt,
                  std::make_shared<const TriangleMesh>(FeatureMeshes::Extrude(landing, settings.landing.width)),
                  Vec3(0.0f, 0.0f, settings.lipDistance + settings.landing.gap - knuckleZ), engine::Identity());
    AddLevelWorldEdge(scene, settings.flatSize, settings.edgeWallHeight);
    AddStartPose(scene, spawn);
    AddCollidersCache(scene);
}

void BuildDrop(engine::Scene& scene, float height, const TestGroundSettings& settings) {
    // The negated range also refuses NaN. Zero is excluded, since the deck would have no height.
    if (!(height > 0.0f && height <= settings.maxDrop)) {
        throw engine::ArgumentError(
            engine::Format("A drop scene needs a height above 0 and at most {0} m, not {1}", settings.maxDrop, height));
    }
    SpawnPose spawn;
    // On top of the deck at z = 0, with dropDeckBack of deck behind the bike and dropEdge in front
    // of it.
    spawn.position = Vec3(0.0f, height, 0.0f);
    SceneObject& root = MakeGroundRoot(scene, spawn, nullptr);
    AddMeshGround(root, "Flat ground", RidingTags::kDirt, FlatPlane(settings), Vec3(0.0f), engine::Identity());
    // The outline in (z, y): up the back, along the top, down the front. The vertical sides repeat
    // a z, which a profile allows as long as z never decreases.
    const Profile deck = {{-settings.dropDeckBack, 0.0f}, {-settings.dropDeckBack, height},
                          {settings.dropEdge, height}, {settings.dropEdge, 0.0f}};
    AddMeshGround(root, "Deck", RidingTags::kWood,
                  std::make_shared<const TriangleMesh>(FeatureMeshes::Extrude(deck, settings.dropDeckWidth)), Vec3(0.0f),
                  engine::Identity());
    AddStartPose(scene, spawn);
    AddCollidersCache(scene);
}

namespace {

// Accepts the prefix followed by a number that fills the rest of the name: "2.5" passes, while
// nothing, "2x", "inf" and "nan" do not. A number too large for a float becomes infinite and is
// refused as well. The range is not checked: "-1" parses, so callers apply the limits.
std::optional<float> ParsePrefixedNumber(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const char* text = name.c_str() + prefix.size();
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// %g drops trailing zeros and keeps six significant digits: 3.0 gives "3" and 2.5 gives "2.5", but
// 1.2345678 gives "1.23457", so parsing the name back can return a slightly different value.
std::string PrefixedName(const char* prefix, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return std::string(prefix) + text;
}

// The limit comes from default settings, not from settings a caller may hand to BuildDrop itself.
bool ValidDrop(float height) { return height > 0.0f && height <= TestGroundSettings{}.maxDrop; }

}  // namespace

std::optional<float> ParseDropSceneName(const std::string& name) {
    return ParsePrefixedNumber(name, RidingSceneNames::kDropPrefix);
}

std::string DropSceneName(float height) { return PrefixedName(RidingSceneNames::kDropPrefix, height); }

std::optional<float> ParseSlopeSceneName(const std::string& name) {
    return ParsePrefixedNumber(name, RidingSceneNames::kSlopePrefix);
}

std::string SlopeSceneName(float degrees) { return PrefixedName(RidingSceneNames::kSlopePrefix, degrees); }

void RegisterRidingScenes(engine::SceneManager& scenes) {
    // The park's layout is generated on a worker thread while the frames go on; the colliders are
    // made over the frames after it.
    scenes.RegisterStaged(RidingSceneNames::kPark, [](engine::Scene& scene) {
        // Asking for the future here starts the generation if nothing has yet; later loads of the
        // park share the same layout. The lambda keeps its own copy of the future, as it runs
        // after this function has returned.
        auto pending = DefaultParkLayoutAsync();
        return ParkSteps(scene, [pending]() -> std::shared_ptr<const ParkLayout> {
            // Null while the worker is still busy, which the first step of ParkSteps reports as
            // not done.
            if (pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
            return pending.get();
        });
    });
    // Slope and drop scenes are missing here because their names hold a free number;
    // EnsureRidingScene adds them.
    scenes.Register(RidingSceneNames::kFlat, [](engine::Scene& scene) { BuildFlat(scene); });
    scenes.Register(RidingSceneNames::kJump, [](engine::Scene& scene) { BuildJump(scene); });
}

// Returns whether the name can be loaded afterwards; asking again for a registered name changes
// nothing. The scene is stored under the name as written, so "2" and "2.0" after the same prefix
// become two scenes with equal content.
bool EnsureRidingScene(engine::SceneManager& scenes, const std::string& name) {
    if (scenes.IsRegistered(name)) return true;
    if (const std::optional<float> height = ParseDropSceneName(name)) {
        if (!ValidDrop(*height)) return false;
        // Copied out of the optional so the builder, which runs later, captures the number by
        // value.
        const float h = *height;
        scenes.Register(name, [h](engine::Scene& scene) { BuildDrop(scene, h); });
        return true;
    }
    const std::optional<float> degrees = ParseSlopeSceneName(name);
    if (!degrees || !(*degrees >= 0.0f && *degrees <= TestGroundSettings{}.maxSlope)) return false;
    const float angle = *degrees;
    scenes.Register(name, [angle](engine::Scene& scene) { BuildSlope(scene, angle); });
    return true;
}

// Checks a name and turns the short "park" into the registered one; other valid names come back
// unchanged. It registers nothing, so a slope or drop scene still needs EnsureRidingScene.
std::optional<std::string> RidingSceneName(const std::string& name) {
    if (name == "park" || name == RidingSceneNames::kPark) return std::string(RidingSceneNames::kPark);
    if (name == RidingSceneNames::kFlat || name == RidingSceneNames::kJump) return name;
    const std::optional<float> degrees = ParseSlopeSceneName(name);
    if (degrees && *degrees >= 0.0f && *degrees <= TestGroundSettings{}.maxSlope) return name;
    const std::optional<float> height = ParseDropSceneName(name);
    if (height && ValidDrop(*height)) return name;
    return std::nullopt;
}

// Works from default settings without building or generating anything. Names are compared as they
// stand, so a short name has to go through RidingSceneName first. The boxes cover the ground, not
// the walls of the world's edge.
RidingSceneBox RidingSceneBounds(const std::string& name) {
    const TestGroundSettings ground;
    if (name == RidingSceneNames::kPark) {
        const ParkSettings park;
        return {Vec3(-0.5f * park.size, 0.0f, -0.5f * park.size), Vec3(0.5f * park.size, park.heightScale, 0.5f * park.size)};
    }
    if (name == RidingSceneNames::kFlat || name == RidingSceneNames::kJump) {
        const float half = 0.5f * ground.flatSize;
        // The box ends at the higher of the kicker's lip and the landing; the flat scene's box has
        // no height at all.
        const float top = name == RidingSceneNames::kJump ? std::max(ground.kicker.lipHeight, ground.landing.height) : 0.0f;
        return {Vec3(-half, 0.0f, -half), Vec3(half, top, half)};
    }
    // Parsing alone would let through a height out of range; RidingSceneName serves here as the
    // validity check.
    if (const std::optional<float> height = ParseDropSceneName(name); height && RidingSceneName(name)) {
        const float half = 0.5f * ground.flatSize;
        return {Vec3(-half, 0.0f, -half), Vec3(half, *height, half)};
    }
    if (const std::optional<float> degrees = ParseSlopeSceneName(name); degrees && RidingSceneName(name)) {
        const Quat tilt = engine::Euler(*degrees, 0.0f, 0.0f);
        // Starts inside out, so the first corner sets both ends. A 100 m long slope at 30 degrees
        // ends up with y from -25 to 25 and z from about -43.3 to 43.3.
        RidingSceneBox box{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
        for (float x : {-0.5f, 0.5f}) {
            for (float z : {-0.5f, 0.5f}) {
                const Vec3 corner = tilt * Vec3(x * ground.slopeWidth, 0.0f, z * ground.slopeLength);
                box.min = glm::min(box.min, corner);
                box.max = glm::max(box.max, corner);
            }
        }
        return box;
    }
    throw engine::ArgumentError("Unknown riding scene '" + name + "'");
}

// Needs a scene that is already built: without a ground root the lookup throws.
SpawnPose SpawnPoseOf(const engine::Scene& scene) { return RidingGround::Of(scene).Spawn(); }

}  // namespace Content
