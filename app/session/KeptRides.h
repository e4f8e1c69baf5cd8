#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "game/replay/RideFile.h"
#include "game/replay/RideHeader.h"

namespace App {

class RidingSession;

// The header a ride of this session is recorded with: this build, the scene and its seed, the
// start pose and the stored riding preferences.
Scripts::Replay::RideHeader RideHeaderOf(const RidingSession& session, const std::string& scene);

// The scene's generator seed (the park's; 0 for the test grounds, which have none).
uint64_t SceneSeed(const std::string& scene);

// Refuses a kept ride this build cannot play back exactly: recorded by a simulation other than
// this one (the message names both versions and both fingerprints), or on a scene of another
// seed. Throws engine::DataError naming the file.
void CheckPlayable(const Scripts::Replay::RideFile& ride, const std::string& fileName);

// Applies a kept ride's riding preferences to the session's input as the settings menu applies
// the stored ones: the steering and air-control response and dead zones.
void ApplyRidingPreferences(RidingSession& session, const std::map<std::string, float>& preferences);

// Where the rides are kept: "rides" beside the preferences file the game uses.
std::filesystem::path RidesFolder(const std::filesystem::path& preferencesFile);

}  // namespace App
