#pragma once

#include <string_view>
#include <vector>

namespace engine {
class InputActionAsset;
}

namespace Scripts::Input {

// The actions the game's components look up in the global action set, by "Map/Action" path, and
// what each needs of the definition. Components take the paths from here, so a name can only be
// wrong in one place, and the check at start names what a definition lacks.
struct GameActions {
    static constexpr const char* BikeSteer = "Bike/Steer";
    static constexpr const char* BikeAirControl = "Bike/Air control";
    static constexpr const char* BikePedal = "Bike/Pedal";
    static constexpr const char* BikeWheelLock = "Bike/Wheel lock";
    static constexpr const char* BikeJump = "Bike/Jump";
    static constexpr const char* BikeGroundTricks = "Bike/Ground tricks";
    static constexpr const char* CameraMovement = "Camera/Movement";
    static constexpr const char* CameraCycle = "Camera/Cycle";
    static constexpr const char* SpawnRespawn = "Spawn/Respawn";
    static constexpr const char* SpawnRespawnToMarker = "Spawn/RespawnToMarker";
    static constexpr const char* SpawnRollback = "Spawn/Rollback";
    static constexpr const char* SpawnSetMarker = "Spawn/SetMarker";

    struct Requirement {
        const char* path;
        // A processor the settings menu overrides at run time, which must be on the action or one
        // of its bindings; null for none.
        const char* processor = nullptr;
    };
    // Every action above, in that order.
    static const std::vector<Requirement>& Required();

    // Throws engine::DataError "<source>: <what is missing>" for the first map, action, binding or
    // processor the game needs that the definition lacks.
    static void Check(const engine::InputActionAsset& asset, std::string_view source);
};

}  // namespace Scripts::Input
