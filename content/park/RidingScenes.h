#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/SceneManager.h"

#include "content/park/FeatureSettings.h"
#include "content/park/ParkLayout.h"
#include "content/park/ParkSettings.h"
#include "content/park/SpawnPose.h"

namespace engine {
class Scene;
class SceneManager;
}  // namespace engine

namespace Content {

// The riding scenes: the park and three test grounds. Every builder makes, as root objects:
//   "Ground"          RidingGround (spawn pose, park layout); its children carry the colliders of
//                     everything that is ridden on, all on the "Ground" layer;
//   "Obstacles"       (park only) trees and posts as static capsules on "Default": the bike and
//                     rider hit them, the wheels and the landing prediction do not treat them as
//                     ground;
//   "StartPose"       tagged "StartPose", at the spawn pose (rotation SpawnPose::SurfaceRotation);
//   "CollidersCache"  the scene's collider cache with RidingSurfaceMapping(), made last so that
//                     it wraps every collider above. Objects added after the builder (the bike)
//                     are cached by the cache's next Rebuild().

struct RidingSceneNames {
    static constexpr const char* kPark = "Park";
    static constexpr const char* kFlat = "flat";
    static constexpr const char* kJump = "jump";
    static constexpr const char* kSlopePrefix = "slope:";
    static constexpr const char* kDropPrefix = "drop:";
};

// Test grounds. Grounds are meshes, never boxes: Bullet's ray test against a large box misses or
// misplaces hits, and the wheels are ray casts.
struct TestGroundSettings {
    float flatSize = 1200.0f;   // side of the level square (m)
    float flatCell = 24.0f;     // its grid spacing (m)
    float slopeLength = 1000.0f;// down the fall line (m)
    float slopeWidth = 120.0f;  // (m)
    float slopeCell = 10.0f;    // (m)
    float slopeSpawnFromTop = 50.0f;  // spawn distance below the top edge, along the surface (m)
    float maxSlope = 75.0f;     // steepest slope a "slope:DEG" scene accepts (degrees)
    // The jump: flat ground, a kicker whose lip is `lipDistance` ahead of the spawn, its landing
    // `landing.gap` further on. 1.2 m at 30 degrees: leaving the lip at 8.4 m/s (six seconds of
    // pedalling from the spawn) the body flies for about a second and comes down 7 m past the lip,
    // 0.4 m up the landing's 15-degree face. The deck stands level with the lip: the bike levels
    // out in the first half of the flight, and a deck any higher catches the rear wheel of a
    // slower take-off.
    float lipDistance = 40.0f;  // (m)
    KickerSettings kicker;
    LandingSettings landing{.gap = 4.5f, .height = 1.2f, .angle = 15.0f};  // knuckle 4.5 m past the lip
    // The fence round the level and jump grounds: walls this high at the ground's edge (m).
    float edgeWallHeight = 20.0f;
    // The drop: a level deck `H` m above the flat ground (the spawn on it), its edge `dropEdge`
    // ahead of the spawn, `dropDeckBack` of deck behind it, `dropDeckWidth` across.
    float dropEdge = 20.0f;      // (m)
    float dropDeckBack = 10.0f;  // (m)
    float dropDeckWidth = 12.0f; // (m)
    float maxDrop = 20.0f;       // highest deck a "drop:H" scene accepts (m)
};

// The generated park with the default settings, made once and shared (generation takes a
// noticeable fraction of a second).
std::shared_ptr<const ParkLayout> DefaultParkLayout();
// The same layout, generated on a worker thread started by the first ask.
std::shared_future<std::shared_ptr<const ParkLayout>> DefaultParkLayoutAsync();

// The marking tape's two rows of poles along the first run's edges, in tape order: their colliders
// are part of the ride (in the window and the simulator alike); the window gives them their looks.
inline constexpr const char* kTapeBandLeft = "TrailTapeLeft";
inline constexpr const char* kTapeBandRight = "TrailTapeRight";

void BuildPark(engine::Scene& scene);
void BuildPark(engine::Scene& scene, std::shared_ptr<const ParkLayout> layout);
// The park's build as steps for a staged load: the first waits until `layoutReady` gives a layout
// (it gives null while it has none yet), the others make the terrain collider, the features, and
// the obstacles, start pose and collider cache, one a step (the terrain's shape on a worker thread).
engine::SceneLoadPlan ParkSteps(engine::Scene& scene, std::function<std::shared_ptr<const ParkLayout>()> layoutReady);
void BuildFlat(engine::Scene& scene, const TestGroundSettings& settings = {});
// Throws ArgumentError for an angle outside 0 .. settings.maxSlope.
void BuildSlope(engine::Scene& scene, float degrees, const TestGroundSettings& settings = {});
void BuildJump(engine::Scene& scene, const TestGroundSettings& settings = {});
// Throws ArgumentError for a height outside (0, settings.maxDrop].
void BuildDrop(engine::Scene& scene, float height, const TestGroundSettings& settings = {});

// "slope:12.5" -> 12.5; nothing for another name or an unreadable number.
std::optional<float> ParseSlopeSceneName(const std::string& name);
std::string SlopeSceneName(float degrees);
// "drop:6" -> 6; nothing for another name or an unreadable number.
std::optional<float> ParseDropSceneName(const std::string& name);
std::string DropSceneName(float height);

// Registers "Park", "flat" and "jump" (in that order, so "Park" has the lowest build index among
// them).
void RegisterRidingScenes(engine::SceneManager& scenes);
// Makes sure a riding scene of that name can be loaded: true when it is registered already or is a
// valid "slope:DEG" or "drop:H" name (registered now); false otherwise.
bool EnsureRidingScene(engine::SceneManager& scenes, const std::string& name);

// The riding scene a name given by a person stands for: "park" or "Park" gives "Park"; "flat",
// "jump", "slope:DEG" (0 <= DEG <= the steepest slope) and "drop:H" (0 < H <= the highest deck)
// stand for themselves; nothing otherwise.
std::optional<std::string> RidingSceneName(const std::string& name);

// The box a riding scene's ground lies in, from the scene's settings (nothing is built): the park's
// terrain square up to its height scale, the test grounds' planes and features.
struct RidingSceneBox {
    engine::Vec3 min{0.0f};
    engine::Vec3 max{0.0f};
};
// `name` as RidingSceneName() gives it; ArgumentError for another.
RidingSceneBox RidingSceneBounds(const std::string& name);

// The spawn pose of a built riding scene (NotFoundError when the scene has no riding ground).
SpawnPose SpawnPoseOf(const engine::Scene& scene);

}  // namespace Content
