#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace Scripts::Replay {

// What a kept ride says about the game that recorded it: enough to ride it again exactly, or to
// tell why it cannot be.
struct RideHeader {
    // The stored settings that change how input becomes riding, with the values a fresh install uses.
    static const std::map<std::string, float>& RidingPreferenceDefaults();

    std::string version;     // the game's version ("0.1.0")
    std::string simulation;  // the fingerprint of the simulation that recorded it (SimulationId)
    std::string scene;       // the riding scene's name ("Park", "jump", "slope:20")
    uint64_t seed = 0;       // the scene's generator seed (0 for scenes with none)
    engine::Vec3 startPosition{0.0f};  // the start pose: a point on the riding surface,
    float startYawDegrees = 0.0f;      // the heading about +y from +z,
    engine::Vec3 startGroundNormal{0.0f, 1.0f, 0.0f};  // and the ground's normal there
    std::map<std::string, float> preferences;  // every riding preference, by its stored key
    std::string recordedAt;  // UTC, "2026-12-25T01:02:03Z"; for the rides list

    nlohmann::json ToJson() const;
    // Reads the "header" object of a ride file named `file`. Throws engine::DataError naming the
    // file and the key for anything missing, of the wrong type or out of range.
    static RideHeader FromJson(const nlohmann::json& header, std::string_view file);
};

}  // namespace Scripts::Replay
