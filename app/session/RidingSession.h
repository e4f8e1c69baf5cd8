#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/audio/GameClips.h"
#include "content/audio/RideAudio.h"
#include "content/park/SpawnPose.h"
#include "engine/audio/AudioEngine.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/Runtime.h"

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
namespace Scripts::Vehicle::Respawn {
class Respawn;
}
namespace Scripts::Crash {
class CrashManager;
}
namespace Scripts::Runs {
class TimedRuns;
}
namespace Scripts::Tricks {
class TrickFeed;
}

namespace App {

struct RidingSessionOptions {
    std::string scene = "Park";            // "Park", "flat", "jump", "slope:DEG" or "drop:H"
    std::optional<Content::SpawnPose> spawn;  // the scene's own start pose when empty
    float spawnForwardOffset = 0.0f;       // moves the start along its heading (m)
    // Builds the scene in place of its registered builder (tests vary the grounds this way).
    std::function<void(engine::Scene&)> sceneBuilder;
    // A riding scene loaded already (by the scene loader, behind the loading screen); `scene` is
    // then its name and nothing is loaded.
    engine::Scene* loadedScene = nullptr;
    std::filesystem::path dataFolder;      // the assets folder
    // Scripted rides stamp their events in game time; live devices in real time. On game time the
    // input clock is the ride's own: 0 when the session is made, the step's time inside a step.
    bool inputOnGameTime = false;
    // Where the ride's sound goes: the device (the window), a buffer (--audio-out) or nowhere.
    engine::AudioOutput audio = engine::AudioOutput::Silent;
    bool audioSuspended = false;  // a device output that waits for AudioEngine::ResumeDevice
    // Where the best timed runs are kept (the per-user folder's "runs"); empty keeps them for the
    // session only.
    std::filesystem::path runsFolder;
};

// Everything a ride needs on a runtime, shared by the game window and the headless simulator so
// both run the same code: the physics world, the input system with the game's definition, the
// riding scene and the bike at its start pose.
class RidingSession {
public:
    static constexpr float kSoundFadeInSeconds = 1.0f;

    // Throws engine::DataError / NotFoundError / ArgumentError naming what is wrong (an unknown
    // scene name, a missing or malformed data file).
    RidingSession(engine::Runtime& runtime, const RidingSessionOptions& options);
    ~RidingSession();
    RidingSession(const RidingSession&) = delete;
    RidingSession& operator=(const RidingSession&) = delete;

    engine::Runtime& GetRuntime() const { return _runtime; }
    engine::Scene& GetScene() const { return *_scene; }
    engine::SceneObject& BikeObject() const { return *_bikeObject; }
    Scripts::Vehicle::Bike& GetBike() const { return *_bike; }
    Scripts::Crash::CrashManager& Crash() const { return *_crash; }
    Scripts::Vehicle::Respawn::Respawn& GetRespawn() const { return *_respawn; }
    engine::InputSystem& Input() const { return *_input; }
    engine::PhysicsWorld& Physics() const { return *_physics; }
    const Content::SpawnPose& Spawn() const { return _spawn; }
    // The physics step count when the session was made: the ride's step n is the runtime's
    // FirstStep() + n, at ride time n times the fixed step.
    int64_t FirstStep() const { return _firstStep; }
    // Seconds of the ride at the end of its last step.
    double RideTime() const;
    engine::AudioEngine& Audio() const { return *_audio; }
    const Content::Audio::RideMixers& Mixers() const { return _mixers; }
    // The tricks the rider has landed, named from the bike's trick flags.
    Scripts::Tricks::TrickFeed& Tricks() const { return *_tricks; }
    // The scene's timed course; null when the scene has none.
    Scripts::Runs::TimedRuns* Runs() const { return _runs.get(); }
    // The rider is off the bike or the bike is being put back: tricks and runs are cancelled.
    bool RiderDown() const;
    // The ride is heard from a point that follows the bike as the follow camera would, until the
    // window moves the listener (and the wind) onto its main camera.
    void AttachAudioListener(engine::SceneObject& camera);
    // What the offline output has rendered so far, as a stereo float WAV file. Throws DataError
    // when the file cannot be written.
    void WriteCapturedSound(const std::filesystem::path& file) const;

    // The bike has left the world: no ground lies under its centre of mass, so it has gone over
    // the world's edge or through the ground and would fall for ever. Checked after each step:
    // the bike respawns at the start.
    bool BikeOutOfWorld() const;
    // Ground lies above the bike's centre of mass: out of the world, it went through the ground.
    bool BikeUnderGround() const;

private:
    void StartRideSound();

    engine::Runtime& _runtime;
    engine::PhysicsWorld* _physics = nullptr;
    engine::InputSystem* _input = nullptr;
    engine::Scene* _scene = nullptr;
    engine::SceneObject* _bikeObject = nullptr;
    Scripts::Vehicle::Bike* _bike = nullptr;
    Scripts::Crash::CrashManager* _crash = nullptr;
    Scripts::Vehicle::Respawn::Respawn* _respawn = nullptr;
    Content::SpawnPose _spawn;
    int64_t _firstStep = 0;
    engine::AudioEngine* _audio = nullptr;
    Content::Audio::RideMixers _mixers;
    std::shared_ptr<const Content::Audio::GameClips> _clips;  // synthesized, or lengths only when silent
    engine::SceneObject* _listener = nullptr;
    // What the out-of-world cast looks for, looked up once rather than by name every step.
    engine::LayerMask _groundMask = engine::LayerMask::GetMask({"Ground"});
    engine::LoopHookHandle _worldEdgeHook;
    uint64_t _settingsObserver = 0;
    // The last out-of-world answer, for the step and centre it was cast from: the respawn's check
    // and the simulator's count ask the same question after each step.
    struct EdgeAnswer {
        int64_t step = -1;
        engine::Vec3 centre{0.0f};
        bool out = false;
    };
    mutable EdgeAnswer _edgeAnswer;
    std::unique_ptr<Scripts::Tricks::TrickFeed> _tricks;
    std::unique_ptr<Scripts::Runs::TimedRuns> _runs;
    engine::LoopHookHandle _feedHook;
    engine::LoopHookHandle _bodyHook;
};

}  // namespace App
