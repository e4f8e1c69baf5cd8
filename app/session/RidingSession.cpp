#include "app/session/RidingSession.h"

#include "content/bike/BikePrefab.h"
#include "content/park/RidingScenes.h"
#include "engine/core/Errors.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "game/input/InputSetup.h"
#include "game/utilities/GameStages.h"
#include "game/vehicle/Bike.h"

namespace App {

RidingSession::RidingSession(engine::Runtime& runtime, const RidingSessionOptions& options) : _runtime(runtime) {
    Scripts::Utilities::AddGameStages(runtime);
    _physics = &engine::PhysicsWorld::Of(runtime);
    _input = &engine::InputSystem::Install(
        runtime, options.inputOnGameTime ? engine::InputSystem::Clock::GameTime : engine::InputSystem::Clock::RealTime);
    Scripts::Input::InputSetup::Install(*_input, options.dataFolder);

    engine::SceneManager& scenes = runtime.Scenes();
    Content::RegisterRidingScenes(scenes);
    if (options.sceneBuilder) scenes.Register(options.scene, options.sceneBuilder);
    if (!Content::EnsureRidingScene(scenes, options.scene)) {
        throw engine::NotFoundError("Unknown scene '" + options.scene + "' (expected Park, flat, jump or slope:DEG)");
    }
    _scene = &scenes.LoadScene(options.scene, engine::LoadMode::Single);
    _spawn = options.spawn ? *options.spawn : Content::SpawnPoseOf(*_scene);

    Content::BikeAnimators animators = Content::BikeAnimators::Load(options.dataFolder / "animators");
    const engine::Quat rotation = _spawn.SurfaceRotation();
    _spawn.position += rotation * engine::Vec3(0.0f, 0.0f, options.spawnForwardOffset);
    _bikeObject = &Content::BuildBike(*_scene, _spawn.position, rotation, animators);
    _bike = _bikeObject->GetComponent<Scripts::Vehicle::Bike>();
    if (!_bike) throw engine::NullReferenceError("The bike prefab has no Bike component");
}

bool RidingSession::BikeOutOfWorld() const {
    const engine::RigidBody* body = _bike->Main;
    const engine::Vec3 centre = body ? body->WorldCenterOfMass() : _bikeObject->transform.Position();
    return !_physics->Raycast(centre, -engine::kUp, engine::kInfinity, engine::LayerMask::GetMask({"Ground"}));
}

}  // namespace App
