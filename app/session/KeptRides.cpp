/*
 * Describes a ride so that it can be played back later, and decides whether a recorded one still
 * can be. RideHeaderOf takes the scene, start pose and riding preferences from a live session, and
 * CheckPlayable compares a file's header with the running build. Both get the seed from SceneSeed,
 * so the stored and expected values follow one rule.
 */
#include "app/session/KeptRides.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "app/session/RidingSession.h"
#include "content/park/ParkSettings.h"
#include "content/park/RidingScenes.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/storage/PreferenceStore.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/RidingSettings.h"
#include "game/replay/SimulationId.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/SceneObject.h"

namespace App {

// Scenes other than the park carry 0. Changing the default park seed makes CheckPlayable refuse
// park rides recorded before the change.
uint64_t SceneSeed(const std::string& scene) {
    return scene == Content::RidingSceneNames::kPark ? Content::ParkSettings{}.seed : 0;
}

Scripts::Replay::RideHeader RideHeaderOf(const RidingSession& session, const std::string& scene) {
    Scripts::Replay::RideHeader h;
    h.version = LOAMLINE_VERSION;
    h.simulation = Scripts::Replay::SimulationId();
    h.scene = scene;
    h.seed = SceneSeed(scene);
    h.startPosition = session.Spawn().position;
    h.startYawDegrees = session.Spawn().yawDegrees;
    h.startGroundNormal = session.Spawn().groundNormal;
    const engine::PreferenceStore& prefs = engine::PreferenceStore::Instance();
    for (const auto& [key, fallback] : Scripts::Replay::RideHeader::RidingPreferenceDefaults()) {
        // This one setting is stored as an integer and the others as floats, so each is read with
        // the matching getter.
        const bool type = key == "ControlsType";
        const float value = type ? static_cast<float>(prefs.GetInt(key, static_cast<int>(fallback))) : prefs.GetFloat(key, fallback);
        // What the settings menu applies: a stored value out of its range rides as the default.
        const bool inRange = std::isfinite(value) && value >= 0.0f && value <= (type ? 1.0f : 15.0f);
        // Both ends count as in range: for a float setting 15 is kept, while 20 or infinity
        // becomes the fallback.
        h.preferences[key] = inRange ? value : fallback;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // The format ends in a literal Z, so the time has to be broken down as UTC and not local time.
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    h.recordedAt = stamp;
    return h;
}

void CheckPlayable(const Scripts::Replay::RideFile& ride, const std::string& fileName) {
    const Scripts::Replay::RideHeader& h = ride.header;
    // Only the simulation id decides; the version is just quoted, so a ride from another version
    // with the same id passes.
    if (h.simulation != Scripts::Replay::SimulationId()) {
        throw engine::DataError(engine::Format(
            "{0}: recorded by Loamline {1} (simulation {2}); this is Loamline {3} (simulation {4}), whose simulation "
            "differs, so the ride cannot play back as it was ridden",
            fileName, h.version, h.simulation, LOAMLINE_VERSION, Scripts::Replay::SimulationId()));
    }
    if (h.seed != SceneSeed(h.scene)) {
        throw engine::DataError(engine::Format("{0}: header.seed: the scene \"{1}\" was ridden with another seed than this build's",
                                               fileName, h.scene));
    }
}

// Values are handed on as given, in key order; the range rule is applied earlier, when
// RideHeaderOf fills the header.
void ApplyRidingPreferences(RidingSession& session, const std::map<std::string, float>& preferences) {
    auto* bikeInput = session.BikeObject().GetComponent<Scripts::Input::BikeInputProvider>();
    for (const auto& [key, value] : preferences) Scripts::Input::RidingSettings::Apply(&session.Input(), bikeInput, key, value);
}

// The folder sits beside the preferences file: "save/prefs" gives "save/rides", and a bare file
// name gives the relative "rides".
std::filesystem::path RidesFolder(const std::filesystem::path& preferencesFile) {
    return preferencesFile.parent_path() / "rides";
}

}  // namespace App
