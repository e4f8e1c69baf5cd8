#pragma once

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace Scripts::Crash {
class CrashManager;
}
namespace Scripts::Vehicle::Respawn {
class Respawn;
}

namespace Content {

// Crash and recovery tuning of the riding scene.
struct RecoveryTuning {
    // Wheel load above which a bottomed-out suspension throws the rider off (N). Riding off a deck
    // at 7 m/s the landing loads a wheel with about 6.3 kN from 1 m, 9.7 kN from 3 m, 24 kN from
    // 4 m and 6 m (the springs bottom out from 4 m on).
    float maxWheelForce = 15000.0f;
    float restVelocityThreshold = 1.0f;  // m/s
    float restTime = 3.0f;               // s
    float fadeDuration = 0.5f;           // s, each way
};

struct Recovery {
    Scripts::Crash::CrashManager* crash = nullptr;
    Scripts::Vehicle::Respawn::Respawn* respawn = nullptr;
    engine::SceneObject* canvas = nullptr;
};

// The crash manager on the bike's rider (tagged "Rider"), and on the scene's UI root (tagged
// "Canvas", made when there is none) the rollback recorder, the spawn actions' provider and the
// respawn component, which places the bike at its start when the scene starts.
Recovery AttachRecovery(engine::Scene& scene, engine::SceneObject& bike, const RecoveryTuning& tuning = {});

}  // namespace Content
