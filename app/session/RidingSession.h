#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "content/park/SpawnPose.h"

namespace engine {
class InputSystem;
class PhysicsWorld;
class Runtime;
class Scene;
class SceneObject;
}  // namespace engine

namespace Scripts::Vehicle {
class Bike;
}

namespace App {

struct RidingSessionOptions {
    std::string scene = "Park";            // "Park", "flat", "jump" or "slope:DEG"
    std::optional<Content::SpawnPose> spawn;  // the scene's own start pose when empty
    float spawnForwardOffset = 0.0f;       // moves the start along its heading (m)
    // Builds the scene in place of its registered builder (tests vary the grounds this way).
    std::function<void(engine::Scene&)> sceneBuilder;
    std::filesystem::path dataFolder;      // the assets folder
    // Scripted rides stamp their events in game time; live devices in real time.
    bool inputOnGameTime = false;
};

// Everything a ride needs on a runtime, shared by the game window and the headless simulator so
// both run the same code: the physics world, the input system with the game's definition, the
// riding scene and the bike at its start pose.
class RidingSession {
public:
    // Throws engine::DataError / NotFoundError / ArgumentError naming what is wrong (an unknown
    // scene name, a missing or malformed data file).
    RidingSession(engine::Runtime& runtime, const RidingSessionOptions& options);

    engine::Runtime& GetRuntime() const { return _runtime; }
    engine::Scene& GetScene() const { return *_scene; }
    engine::SceneObject& BikeObject() const { return *_bikeObject; }
    Scripts::Vehicle::Bike& GetBike() const { return *_bike; }
    engine::InputSystem& Input() const { return *_input; }
    engine::PhysicsWorld& Physics() const { return *_physics; }
    const Content::SpawnPose& Spawn() const { return _spawn; }

    // The bike has left the world: no ground lies under its centre of mass, so it has gone over
    // the world's edge or through the ground and would fall for ever. Checked after each step by
    // whoever runs the ride; respawn at the start, once the game has it, hooks in there.
    bool BikeOutOfWorld() const;
    // Ground lies above the bike's centre of mass: out of the world, it went through the ground.
    bool BikeUnderGround() const;

private:
    engine::Runtime& _runtime;
    engine::PhysicsWorld* _physics = nullptr;
    engine::InputSystem* _input = nullptr;
    engine::Scene* _scene = nullptr;
    engine::SceneObject* _bikeObject = nullptr;
    Scripts::Vehicle::Bike* _bike = nullptr;
    Content::SpawnPose _spawn;
};

}  // namespace App
