/*
 * Wires crash detection and respawning onto a finished bike. The rider child must exist first, so
 * BuildRider has to run before AttachRecovery. Crash handling goes on the rider, while recording,
 * input and respawn share the canvas object, which is found by tag or created.
 */
#include "content/bike/RecoveryPrefab.h"

#include "engine/core/Errors.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/crash/CrashManager.h"
#include "game/input/PositionInputProvider.h"
#include "game/respawn/Respawn.h"
#include "game/respawn/RollbackRecorder.h"
#include "game/vehicle/Bike.h"

namespace Content {

Recovery AttachRecovery(engine::Scene& scene, engine::SceneObject& bike, const RecoveryTuning& tuning) {
    engine::Runtime& runtime = scene.GetRuntime();
    engine::SceneObject* rider = bike.FindChild("Rider");
    // Checked before any layer or component is added, so a bike without a rider leaves the scene
    // unchanged.
    if (!rider) throw engine::NotFoundError("The bike has no child \"Rider\"");

    // The limbs ride inside the frame and hang on the body spring: they never push either.
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(runtime);
    engine::PhysicsLayers& layers = engine::PhysicsLayers::Instance();
    const int limbs = layers.Add("RagdollColliders");
    for (const char* other : {"BikeFrame", "RiderSpring"}) world.IgnoreLayerCollision(limbs, layers.Add(other));

    Recovery out;
    auto& crash = rider->AddComponent<Scripts::Crash::CrashManager>();
    // With the default 15000 N, a 3 m drop (9.7 kN) stays under the limit and a 4 m drop (24 kN)
    // exceeds it.
    crash.MaxWheelForce = tuning.maxWheelForce;
    crash.RespawnRestVelocityThreshold = tuning.restVelocityThreshold;
    crash.RespawnRestTime = tuning.restTime;
    // "RagdollColliders" must match the layer name BuildRider gives the bones.
    crash.IgnoreLayers = {"BikeFrame", "RiderSpring", "RagdollColliders", "Ignore Raycast"};
    out.crash = &crash;

    engine::SceneObject* canvas = runtime.Scenes().FindWithTag("Canvas");
    if (!canvas) {
        canvas = &scene.CreateObject("Canvas");
        // The tag lets later lookups find this object instead of creating another.
        canvas->SetTag("Canvas");
    }
    out.canvas = canvas;
    auto& recorder = canvas->AddComponent<Scripts::Vehicle::Respawn::RollbackRecorder>();
    recorder.Bike = bike.GetComponent<Scripts::Vehicle::Bike>();
    canvas->AddComponent<Scripts::Input::PositionInputProvider>();
    auto& respawn = canvas->AddComponent<Scripts::Vehicle::Respawn::Respawn>();
    respawn.FadeDuration = tuning.fadeDuration;
    out.respawn = &respawn;
    return out;
}

}  // namespace Content
