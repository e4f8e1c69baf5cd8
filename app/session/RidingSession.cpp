#include "app/session/RidingSession.h"

#include "content/audio/GameClips.h"
#include "content/bike/BikePrefab.h"
#include "content/bike/RecoveryPrefab.h"
#include "content/park/RidingGround.h"
#include "content/park/RidingScenes.h"
#include "engine/core/Errors.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/LoopSchedule.h"
#include "engine/anim/Humanoid.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/audio/AudioFader.h"
#include "game/audio/AudioManager.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/InputSetup.h"
#include "game/input/RidingSettings.h"
#include "game/crash/CrashManager.h"
#include "game/respawn/Respawn.h"
#include "game/runs/TimedRuns.h"
#include "game/tricks/TrickFeed.h"
#include "game/utilities/GameStages.h"
#include "game/vehicle/Bike.h"

namespace App {

RidingSession::RidingSession(engine::Runtime& runtime, const RidingSessionOptions& options) : _runtime(runtime) {
    // A ride that is heard has its sounds synthesized on a worker while the scene is built; a
    // silent one only needs their lengths.
    if (options.audio != engine::AudioOutput::Silent) Content::Audio::GameClips::SharedAsync();
    Scripts::Utilities::AddGameStages(runtime);
    _physics = &engine::PhysicsWorld::Of(runtime);
    _input = &engine::InputSystem::Install(
        runtime, options.inputOnGameTime ? engine::InputSystem::Clock::GameTime : engine::InputSystem::Clock::RealTime);
    Scripts::Input::InputSetup::Install(*_input, options.dataFolder);
    _firstStep = runtime.GetTime().StepCount();
    if (options.inputOnGameTime) {
        // The ride's own clock, so a ride that began after the loading screen has the same times
        // as the same ride in the simulator, which starts at 0: inside a step exactly its count
        // of fixed steps.
        const engine::Time* time = &runtime.GetTime();
        const int64_t first = _firstStep;
        _input->SetClock([time, first] {
            if (time->InPhysicsStep()) return static_cast<double>(time->StepCount() - first) * time->FixedDeltaTimeExact();
            return time->GameTime() - static_cast<double>(first) * time->FixedDeltaTimeExact();
        });
    }

    engine::SceneManager& scenes = runtime.Scenes();
    Content::RegisterRidingScenes(scenes);
    if (options.sceneBuilder) scenes.Register(options.scene, options.sceneBuilder);
    if (!Content::EnsureRidingScene(scenes, options.scene)) {
        throw engine::NotFoundError("Unknown scene '" + options.scene + "' (expected Park, flat, jump, slope:DEG or drop:H)");
    }
    _scene = options.loadedScene ? options.loadedScene : &scenes.LoadScene(options.scene, engine::LoadMode::Single);
    _spawn = options.spawn ? *options.spawn : Content::SpawnPoseOf(*_scene);

    Content::BikeAnimators animators = Content::BikeAnimators::Load(options.dataFolder / "animators");
    const engine::Quat rotation = _spawn.SurfaceRotation();
    _spawn.position += rotation * engine::Vec3(0.0f, 0.0f, options.spawnForwardOffset);
    _bikeObject = &Content::BuildBike(*_scene, _spawn.position, rotation, animators);
    _bike = _bikeObject->GetComponent<Scripts::Vehicle::Bike>();
    if (!_bike) throw engine::NullReferenceError("The bike prefab has no Bike component");
    const Content::Recovery recovery = Content::AttachRecovery(*_scene, *_bikeObject);
    _crash = recovery.crash;
    _respawn = recovery.respawn;
    // Settings changed while riding arrive as input (see RidingSettings): the menu sends them
    // through the live device, a replay writes its own.
    _input->AddDevice(Scripts::Input::RidingSettings::kLayoutName, "Riding settings");
    _settingsObserver = Scripts::Input::RidingSettings::ApplyWrites(
        *_input, _bikeObject->GetComponent<Scripts::Input::BikeInputProvider>());
    // A bike that left the world would fall for ever: it starts again at the start.
    _worldEdgeHook = runtime.Attach(engine::stages::kStepEnd, [this] {
        if (!_respawn->Respawning() && BikeOutOfWorld()) _respawn->StartRespawnToDefault();
    });

    // The trick feed and the timed runs read the step's outcome once the whole step is done.
    const double step = runtime.GetTime().FixedDeltaTimeExact();
    _tricks = std::make_unique<Scripts::Tricks::TrickFeed>(*_bike, step);
    if (const auto& course = Content::RidingGround::Of(*_scene).Course()) {
        _runs = std::make_unique<Scripts::Runs::TimedRuns>(*course, step, options.runsFolder);
        engine::SceneObject* rider = _bikeObject->FindChild("Rider");
        _runs->SetBike(_bikeObject->transform, rider ? rider->GetComponent<engine::Humanoid>() : nullptr);
    }
    _feedHook = runtime.Attach(engine::stages::kStepEnd, [this] {
        const bool down = RiderDown();
        _tricks->Step(_runtime.GetTime().StepCount(), down);
        if (_runs) _runs->Step(down);
    });
    // The ghost's parts and rider as the frame has drawn them, once the models have followed.
    if (_runs) _bodyHook = runtime.Attach(engine::stages::kCameras, [this] { _runs->CaptureBody(); });

    engine::AudioSettings audio;
    audio.output = options.audio;
    audio.deviceSuspended = options.audioSuspended;
    _audio = &engine::AudioEngine::Install(runtime, audio);
    _mixers = Content::Audio::RideMixers::Load(options.dataFolder);
    _clips = options.audio == engine::AudioOutput::Silent ? Content::Audio::GameClips::SharedTiming()
                                                           : Content::Audio::GameClips::Shared();
    const Content::Audio::GameClips& clips = *_clips;
    Content::Audio::AttachRideAudio(*_scene, *_bikeObject, _mixers, clips);
    _listener = &Content::Audio::CreateFollowListener(*_scene, *_bikeObject);
    Content::Audio::AttachListener(*_listener, _mixers, clips);
    StartRideSound();
}

RidingSession::~RidingSession() {
    _input->RemoveObserver(_settingsObserver);
    _feedHook.Remove();
    _bodyHook.Remove();
    _worldEdgeHook.Remove();
}

bool RidingSession::RiderDown() const { return _crash->IsRagdoll() || _respawn->Respawning(); }

double RidingSession::RideTime() const {
    const engine::Time& time = _runtime.GetTime();
    return static_cast<double>(time.StepCount() - _firstStep) * time.FixedDeltaTimeExact();
}

void RidingSession::StartRideSound() {
    // The stored volumes as the settings menu applies them, then the fade-in that ends a scene
    // load: the ride starts silent and comes up to the user's master volume over a second.
    auto* manager = Scripts::Audio::AudioManager::Of(_runtime);
    if (!manager) return;
    const engine::PreferenceStore& prefs = engine::PreferenceStore::Instance();
    manager->SetDefaultMasterVolume(prefs.GetFloat("MasterVolume", 1.0f));
    manager->SetBikeVolume(prefs.GetFloat("BikeVolume", 1.0f));
    manager->SetEnvironmentVolume(prefs.GetFloat("EnvironmentVolume", 1.0f));
    manager->SetRiderVolume(prefs.GetFloat("RiderVolume", 1.0f));
    Scripts::Audio::AudioFader::Instance(_runtime).FadeIn(kSoundFadeInSeconds);
}

void RidingSession::WriteCapturedSound(const std::filesystem::path& file) const {
    const std::vector<float>& samples = _audio->Captured();
    engine::SaveWav(file, samples.data(), samples.size() / 2, 2, _audio->SampleRate());
}

void RidingSession::AttachAudioListener(engine::SceneObject& camera) {
    if (_listener) _runtime.DestroyImmediate(*_listener);
    _listener = nullptr;
    Content::Audio::AttachListener(camera, _mixers, *_clips);
}

namespace {

engine::Vec3 BikeCentre(const RidingSession& session) {
    const engine::RigidBody* body = session.GetBike().Main;
    return body ? body->WorldCenterOfMass() : session.BikeObject().transform.Position();
}

}  // namespace

bool RidingSession::BikeOutOfWorld() const {
    // The ground stands still within a step, so the same centre after the same step gets the
    // same answer.
    const engine::Vec3 centre = BikeCentre(*this);
    const int64_t step = _physics->StepCount();
    if (_edgeAnswer.step == step && _edgeAnswer.centre == centre) return _edgeAnswer.out;
    const bool out = !_physics->Raycast(centre, -engine::kUp, engine::kInfinity, _groundMask);
    _edgeAnswer = {step, centre, out};
    return out;
}

bool RidingSession::BikeUnderGround() const {
    return _physics->Raycast(BikeCentre(*this), engine::kUp, engine::kInfinity, _groundMask);
}

}  // namespace App
