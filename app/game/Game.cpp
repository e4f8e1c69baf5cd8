#include "app/game/Game.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "app/game/DevOverlay.h"
#include "app/game/GameWorld.h"
#include "app/session/KeptRides.h"
#include "app/session/RidingSession.h"
#include "app/session/Telemetry.h"
#include "app/session/UsageError.h"
#include "content/park/RidingScenes.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/OrbitViewCamera.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Errors.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplay.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/input/sdl/SdlInputBackend.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DebugOverlay.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Shader.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/ControlsAutoHide.h"
#include "game/camera/Cameras.h"
#include "game/input/RidingSettings.h"
#include "game/replay/RideRecorder.h"
#include "game/runs/TimedRuns.h"
#include "game/vehicle/Bike.h"

namespace App {

namespace {

// Offline runs (a frame count, a benchmark) advance the game by one 60 Hz frame per rendered
// frame, whatever the machine manages, so the same ride gives the same picture everywhere.
constexpr double kOfflineFrameSeconds = 1.0 / 60.0;
// A frame that took longer than this (a stall, a debugger stop) still advances the game by only
// this much, so the physics does not run a burst of catch-up steps.
constexpr double kLongestFrameSeconds = 0.1;
constexpr int kDefaultBenchFrames = 600;
// A replay skipping ahead runs the frames a replay plays at 60 frames a second, drawing nothing.
// The ride is the same at any frame length, but what the picture carries from frame to frame
// (the cameras' smoothing, the wheels' spin, the speed effects) is not: in 60 Hz frames a seek
// shows exactly what straight playback at 60 Hz shows at that moment.
constexpr double kSeekFrameSeconds = 1.0 / 60.0;
constexpr double kSeekStepSeconds = 5.0;  // the arrow keys' jump along the timeline
// Spare worlds kept at points this many along a replay (its start, then evenly spread): a seek
// runs on from the nearest one before the moment, so it simulates at most this share of the ride.
constexpr int kSeekPoints = 6;
// Wall time a frame of a replay gives its spare worlds to run ahead.
constexpr double kSeekPrepareSecondsPerFrame = 0.004;
// ...and a frame of a replay just opened, held still while its spares get ready (nothing moves
// on the screen, so the frames may be long; the window still answers).
constexpr double kSeekPrepareSecondsWhileHeld = 0.05;

using SteadyClock = std::chrono::steady_clock;

int64_t RideStep(const GameWorld& world) {
    return world.GetRuntime().GetTime().StepCount() - world.Session().FirstStep();
}

// Runs `world` on to ride step `target` in frames of game time drawing nothing, until `deadline`.
// True when it got there.
bool FastForward(GameWorld& world, int64_t target, SteadyClock::time_point deadline) {
    engine::Time& time = world.GetRuntime().GetTime();
    const double fixed = time.FixedDeltaTimeExact();
    world.GetRenderer().SetDrawing(false);
    time.SetTimeScale(1.0f);
    while (RideStep(world) < target) {
        if (SteadyClock::now() >= deadline) return false;
        world.Frame(std::min(kSeekFrameSeconds, static_cast<double>(target - RideStep(world)) * fixed));
    }
    return true;
}

// Nothing on the screen rides a replay: the riding controls go (the settings turn the chosen
// layout on as they load), the menu button stays.
void HideRidingControls(const GameWorld& world) {
    for (engine::SceneObject* layout : {world.Hud().touchLayout, world.Hud().tiltLayout}) {
        if (layout && layout->ActiveSelf()) layout->SetActive(false);
    }
}

// Settings a replay takes from the player's own file (the sound, the picture); the riding ones
// come from the ride's header, in a store that is never written.
constexpr const char* kViewerFloatKeys[] = {"MasterVolume", "BikeVolume", "EnvironmentVolume", "RiderVolume",
                                            "ScreenResolution"};
constexpr const char* kViewerIntKeys[] = {"TargetFPS", "TextureResolution", "GrassDensity", "RenderQuality"};

// One frame in this many is drawn with its passes timed (and left out of the frame figures).
constexpr int kBenchTimedFrameEvery = 5;

// CPU time of every thread of the process (the software rasteriser's too), in seconds: on a
// shared machine a steadier measure of a frame's work than the clock on the wall.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
// CPU time of the thread that runs the frame. On the software rasteriser it also shades the
// vertices and bins the triangles of every draw, so it bounds the frame however many cores help.
double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

std::filesystem::path PlatformPrefsFolder() {
    char* path = SDL_GetPrefPath("Loamline", "Loamline");
    if (!path) return {};
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
}

}  // namespace

Game::Game(const GameOptions& options) : _options(options) {
    // The park's layout generates on its worker while the window and the GL context open.
    if (_options.scene == Content::RidingSceneNames::kPark) Content::DefaultParkLayoutAsync();
    if (_options.bench && _options.frames == 0) _options.frames = kDefaultBenchFrames;
    const bool offline = _options.frames > 0;

    engine::InputRecording recording;
    if (!_options.inputFile.empty()) {
        try {
            recording = engine::InputRecording::Load(_options.inputFile);
        } catch (const engine::Error& e) {
            throw UsageError(e.what());
        }
    }
    if (!_options.replayFile.empty()) {
        try {
            _ride = Scripts::Replay::RideFile::Load(_options.replayFile);
            CheckPlayable(*_ride, std::filesystem::path(_options.replayFile).filename().string());
        } catch (const engine::Error& e) {
            throw UsageError(e.what());
        }
        if (_ride->torn) std::fprintf(stderr, "loamline: %s was cut short; it plays up to where it ends\n", _options.replayFile.c_str());
        _options.scene = _ride->header.scene;
    }

    engine::ApplicationSettings settings;
    settings.window.width = _options.width;
    settings.window.height = _options.height;
    settings.window.hidden = _options.hidden;
    settings.window.glesContext = _options.gles;
    settings.dataFolder = _options.dataFolder;
    if (offline) {
        settings.window.vsync = false;
        settings.targetFps = 0;
    }
    _app = std::make_unique<engine::Application>(settings);
    engine::Shader::SetVersionLine(_app->GetWindow().GlslVersionLine());

    _prefsFile = engine::PreferenceStore::ChooseFile(_options.prefsFile, PlatformPrefsFolder());
    _ridesFolder = RidesFolder(_prefsFile);
    if (_ride) {
        UseReplayPreferences();
    } else {
        engine::PreferenceStore::OpenInstance(_prefsFile);
    }
    engine::PreferenceStore& prefs = engine::PreferenceStore::Instance();
    if (!offline) _app->SetTargetFrameRate(prefs.GetInt("TargetFPS", 60));

    engine::TerrainCollider::SetCacheFolder(engine::DataFolder::UserCacheFolder());
    GameWorldOptions world;
    world.scene = _options.scene;
    if (_ride) {
        Content::SpawnPose spawn;
        spawn.position = _ride->header.startPosition;
        spawn.yawDegrees = _ride->header.startYawDegrees;
        spawn.groundNormal = _ride->header.startGroundNormal;
        world.spawn = spawn;
    }
    world.dataFolder = engine::DataFolder::Resolve(_options.dataFolder);
    // Every ride runs its input on the ride's own clock, step by step, so that what is recorded
    // plays back exactly: live devices' events reach the physics step that follows them.
    world.inputOnGameTime = true;
    // The menu applies the stored quality when the ride starts; one from the command line holds
    // for this run without being stored.
    const std::optional<engine::RenderQuality> quality = engine::ParseRenderQuality(_options.quality);
    world.renderer = engine::QualitySettings(quality.value_or(engine::RenderQuality::Medium));
    world.renderQuality = quality ? static_cast<int>(*quality) : -1;
    world.density = _options.density;
    world.windowDpi = _app->ScreenDensity();
    world.controlsType = prefs.GetInt("ControlsType", 0) == 1 ? 1 : 0;
    world.audio = _options.audioOut.empty() ? engine::AudioOutput::Device : engine::AudioOutput::Offline;
    world.startup = _options.startup;
    if (const std::filesystem::path prefs = PlatformPrefsFolder(); !prefs.empty()) world.runsFolder = prefs / "runs";
    // Offline runs keep their fixed pacing; the menu then only stores the frame-rate choice.
    if (!offline) {
        world.app.SetTargetFrameRate = [this](int fps) { _app->SetTargetFrameRate(fps); };
        world.app.TargetFrameRate = [this] { return _app->TargetFrameRate(); };
    }
    world.app.Quit = [this] { _app->Quit(); };
    world.keptRides = [this] { return KeptRides(); };
    world.watch = [this](const std::filesystem::path& file) { _pendingSwitch = file; };
    if (_ride) world.rideAgain = [this] { _pendingSwitch = std::filesystem::path(); };
    _rideScene = _ride ? std::string(Content::RidingSceneNames::kPark) : _options.scene;
    _worldOptions = world;
    _recording = std::move(recording);
    BuildWorld();
    _preparingSeeks = _ride && _world->HasRide();

    _overlay = std::make_unique<engine::DebugOverlay>(*_app);
    _overlay->SetVisible(_options.overlay);
    _dev = std::make_unique<DevOverlay>(*_overlay);

    _app->AddEventListener([this](const SDL_Event& e) { OnEvent(&e); });
    _app->RegisterOnPause([this](bool paused) { SetPaused(paused); });
    _app->RegisterOnSave([] { engine::PreferenceStore::Instance().Flush(); });
}

void Game::UseReplayPreferences() {
    engine::PreferenceStore& store = engine::PreferenceStore::Instance();
    store.Close();
    const engine::PreferenceStore player(_prefsFile);
    for (const char* key : kViewerFloatKeys) {
        if (player.HasKey(key)) store.SetFloat(key, player.GetFloat(key));
    }
    for (const char* key : kViewerIntKeys) {
        if (player.HasKey(key)) store.SetInt(key, player.GetInt(key));
    }
    store.SetInt("ControlsTutorialCompleted", 1);
    for (const auto& [key, value] : _ride->header.preferences) {
        if (key == "ControlsType") {
            store.SetInt(key, static_cast<int>(value));
        } else {
            store.SetFloat(key, value);
        }
    }
}

std::vector<Content::Ui::KeptRideEntry> Game::KeptRides() const {
    std::vector<Content::Ui::KeptRideEntry> rides;
    const Scripts::Replay::RideLibrary library(_ridesFolder);
    for (const Scripts::Replay::RideLibrary::Entry& entry : library.List()) {
        // The one being recorded is not finished.
        if (_recorder && entry.file == _recorder->File()) continue;
        std::string caption;
        try {
            const Scripts::Replay::RideHeader h = Scripts::Replay::RideFile::LoadHeader(entry.file);
            std::string when = h.recordedAt;  // "2026-12-25T01:02:03Z"
            if (when.size() == 20 && when[10] == 'T') when = when.substr(0, 10) + "  " + when.substr(11, 8) + " UTC";
            caption = when + "   " + h.scene;
        } catch (const engine::Error&) {
            caption = entry.file.filename().string() + "   (unreadable)";
        }
        if (entry.best) caption += "   (best)";
        rides.push_back({entry.file, caption});
    }
    return rides;
}

void Game::SwitchRide(const std::filesystem::path& file) {
    std::optional<Scripts::Replay::RideFile> ride;
    if (!file.empty()) {
        try {
            ride = Scripts::Replay::RideFile::Load(file);
            CheckPlayable(*ride, file.filename().string());
        } catch (const engine::Error& e) {
            std::fprintf(stderr, "loamline: %s\n", e.what());
            return;
        }
    }
    // The ride going on ends here: its recording closes with where it ended.
    _recorder.reset();
    DropSpareWorlds();
    _replay.reset();
    _sdlInput.reset();
    _orbitView = nullptr;
    _timeline = {};
    _keptBest = false;
    _replayPlaying = true;
    _replaySpeed = 1.0f;
    _world.reset();
    _ride = std::move(ride);
    _options.replayFile = file.string();
    _worldOptions.startup = false;
    if (_ride) {
        UseReplayPreferences();
        _options.scene = _ride->header.scene;
        Content::SpawnPose spawn;
        spawn.position = _ride->header.startPosition;
        spawn.yawDegrees = _ride->header.startYawDegrees;
        spawn.groundNormal = _ride->header.startGroundNormal;
        _worldOptions.spawn = spawn;
        _worldOptions.rideAgain = [this] { _pendingSwitch = std::filesystem::path(); };
    } else {
        engine::PreferenceStore::OpenInstance(_prefsFile);
        _options.scene = _rideScene;
        _worldOptions.spawn.reset();
        _worldOptions.rideAgain = nullptr;
    }
    _worldOptions.scene = _options.scene;
    BuildWorld();
    _preparingSeeks = _ride && _world->HasRide();
    _world->SetOutputSize(_app->GetWindow().PixelWidth(), _app->GetWindow().PixelHeight());
}

void Game::BuildWorld() {
    _world = std::make_unique<GameWorld>(_worldOptions);
    // Straight to riding the ride is there now; from the initialisation scene once the riding
    // scene has loaded behind the loading screen.
    if (_world->HasRide()) {
        ConnectInput();
    } else {
        _world->OnRideBuilt = [this] { ConnectInput(); };
    }
}

void Game::StartRecording() {
    RidingSession& session = _world->Session();
    try {
        const Scripts::Replay::RideLibrary library(_ridesFolder);
        _recorder = std::make_unique<Scripts::Replay::RideRecorder>(
            _world->GetRuntime(), session.Input(), library, RideHeaderOf(session, _options.scene), session.FirstStep(),
            [&session] { return session.BikeObject().transform.Position(); });
    } catch (const engine::Error& e) {
        std::fprintf(stderr, "loamline: the ride is not recorded: %s\n", e.what());
    }
}

void Game::KeepBestRide() {
    // A timed run that became the best keeps the ride it was ridden in out of the rotation.
    if (!_recorder || _keptBest || !_world->HasRide()) return;
    const Scripts::Runs::TimedRuns* runs = _world->Session().Runs();
    if (!runs || runs->State() != Scripts::Runs::RunState::Finished || !runs->FinishedBest()) return;
    _recorder->KeepAsBest(Scripts::Replay::RideLibrary(_ridesFolder));
    _keptBest = true;
}

void Game::ConnectInput() {
    if (_ride) {
        // A ride being watched keeps the settings it was ridden with (its recording holds any
        // change made while riding): the settings menu sends it none.
        engine::InputSystem& input = _world->Session().Input();
        if (engine::InputDevice* live = input.CurrentDevice(Scripts::Input::RidingSettings::kLayoutName)) {
            input.RemoveDevice(*live);
        }
        // The kept ride on the ride's own clock, as the simulator plays it.
        _replay = std::make_unique<engine::InputReplay>(_ride->recording, _options.replayFile);
        engine::UiEventSystem* events = &_world->Ui().Events();
        _replay->SetPointerSink([events](const engine::RecordedPointerEvent& p, double time) {
            events->DispatchWindow(p.pointer, static_cast<engine::PointerPhase>(p.phase), p.position, time);
        });
        try {
            _replay->Start(_world->Session().Input(), 0.0);
        } catch (const engine::Error& e) {
            throw UsageError(e.what());
        }
        _timeline = Content::Ui::BuildReplayTimeline(_world->Hud());
        engine::SceneObject& orbit = _world->Session().GetScene().CreateObject("OrbitViewCamera");
        _orbitView = &orbit.AddComponent<engine::OrbitViewCamera>();
        _orbitView->SetFollow(&_world->Session().BikeObject().transform);
        _orbitView->SetPriority(10);
        _orbitView->Set(_ride->header.startYawDegrees + 60.0f, 20.0f, 7.0f);
        _orbitView->SetEnabled(false);
        ApplyReplayTimeScale();
        return;
    }
    StartRecording();
    if (!_options.inputFile.empty()) {
        _replay = std::make_unique<engine::InputReplay>(std::move(_recording), _options.inputFile);
        // Recorded touches go through the same UI event path as live ones.
        engine::UiEventSystem* events = &_world->Ui().Events();
        _replay->SetPointerSink([events](const engine::RecordedPointerEvent& p, double time) {
            events->DispatchWindow(p.pointer, static_cast<engine::PointerPhase>(p.phase), p.position, time);
        });
        // A ride file counts the ride's time: game time, plus the real time that passed while
        // the game stood still (a menu, the tutorial), so taps recorded on a paused menu still
        // come. While the game runs, events arrive step by step as in the headless simulator.
        engine::InputSystem& input = _world->Session().Input();
        engine::Time& time = _world->GetRuntime().GetTime();
        input.SetClock([&time, this] { return time.GameTime() + _pausedReplaySeconds; });
        _world->GetRuntime().Attach(engine::stages::kActions, [&time, &input, this] {
            if (time.TimeScale() > 0.0f) return;
            _pausedReplaySeconds += time.UnscaledDeltaTime();
            input.Update(input.ClockTime());
        });
        try {
            _replay->Start(_world->Session().Input(), 0.0);
        } catch (const engine::Error& e) {
            throw UsageError(e.what());
        }
    } else {
        // The devices' events wait for the next physics step and take its time, the time the
        // recording gives them.
        engine::InputSystem& input = _world->Session().Input();
        _sdlInput = std::make_unique<engine::SdlInputBackend>(input, false);
        input.SetStampOnDelivery(true);
        _world->GetRuntime().Attach(engine::stages::kPointerInput, [this] { DispatchPointers(); });
    }
}

Game::~Game() {
    // The replay and the backend feed the input system the world owns; the world needs the
    // window's GL context while it lets go of its meshes.
    _recorder.reset();
    DropSpareWorlds();
    _replay.reset();
    _sdlInput.reset();
    _dev.reset();
    _overlay.reset();
    _world.reset();
    engine::PreferenceStore::Instance().Flush();
    _app.reset();
}

void Game::OnEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (_world->HasRide()) _world->Session().Audio().HandleEvent(&e);
    if (_ride && _world->HasRide() && OnReplayEvent(&e)) return;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.scancode == SDL_SCANCODE_F3) {
            _overlay->SetVisible(!_overlay->Visible());
            return;
        }
        // Escape and the phone's back button open the menu while riding and go back in it.
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
            if (_world->HasRide()) {
                _world->Menu().OnBack();
            } else {
                _app->Quit();
            }
            return;
        }
        if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
            _app->GetWindow().ToggleFullscreen();
            return;
        }
        // A recorded ride owns the input devices; the viewer may still change the view, which
        // the simulation never reads.
        if (!_world->HasRide()) return;
        if (!_sdlInput && e.key.keysym.scancode == SDL_SCANCODE_C) {
            _world->Cameras().cameras->NextCamera();
            return;
        }
        if (e.key.keysym.scancode == SDL_SCANCODE_H && _world->Hud().autoHide) {
            _world->Hud().autoHide->Toggle();
            return;
        }
    }
    if (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_B && _world->HasRide()) {
        _world->Menu().OnGamepadBack();
    }
    if (e.type == SDL_MOUSEWHEEL && e.wheel.which != SDL_TOUCH_MOUSEID) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const engine::Vec2 pixels = ToWindowPixels(engine::Vec2(static_cast<float>(x), static_cast<float>(y)), false);
        _world->Ui().Events().Scroll(engine::Vec2(pixels.x, _world->Ui().ScreenSize().y - pixels.y),
                                     engine::Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)), _app->Now());
        return;
    }
    if (_sdlInput && !(_overlay->Visible() && _overlay->WantsInput())) _sdlInput->HandleEvent(e);
}

engine::Vec2 Game::ToWindowPixels(engine::Vec2 position, bool normalized) const {
    engine::Window& window = _app->GetWindow();
    const engine::Vec2 pixels(static_cast<float>(window.PixelWidth()), static_cast<float>(window.PixelHeight()));
    if (normalized) return position * pixels;
    const engine::Vec2 points(static_cast<float>(std::max(1, window.Width())), static_cast<float>(std::max(1, window.Height())));
    return position * pixels / points;
}

void Game::DispatchPointers() {
    engine::UiEventSystem& events = _world->Ui().Events();
    for (const engine::PointerEvent& p : _sdlInput->TakePointerEvents()) {
        // The mouse is one more finger, pressed by its left button; the others do nothing here.
        if (p.pointerId < 0 && p.kind != engine::PointerEvent::Kind::Move && p.button != SDL_BUTTON_LEFT) continue;
        const engine::PointerPhase phase = p.kind == engine::PointerEvent::Kind::Down ? engine::PointerPhase::Down
                                           : p.kind == engine::PointerEvent::Kind::Up ? engine::PointerPhase::Up
                                                                                      : engine::PointerPhase::Move;
        const int id = p.pointerId < 0 ? -1 : static_cast<int>(p.pointerId % 1000000);
        events.DispatchWindow(id, phase, ToWindowPixels(p.position, p.normalized), p.time, p.button);
    }
    // Nothing in the 3D view takes pointers yet; what the UI left is where it would go.
    events.TakeUnhandled();
}

void Game::SetPaused(bool paused) {
    if (paused == _paused || _options.frames > 0) return;
    _paused = paused;
    if (_world->HasRide()) _world->Session().Audio().SetPaused(paused);
    engine::Time& time = _world->GetRuntime().GetTime();
    if (paused) {
        _timeScaleBeforePause = time.TimeScale();
        time.SetTimeScale(0.0f);
    } else {
        time.SetTimeScale(_timeScaleBeforePause);
    }
}

bool Game::OnReplayEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (e.type == SDL_KEYDOWN) {
        switch (e.key.keysym.scancode) {
            case SDL_SCANCODE_SPACE:
                if (!e.key.repeat) SetReplayPlaying(!_replayPlaying);
                return true;
            case SDL_SCANCODE_1: SetReplaySpeed(0.25f); return true;
            case SDL_SCANCODE_2: SetReplaySpeed(0.5f); return true;
            case SDL_SCANCODE_3: SetReplaySpeed(1.0f); return true;
            case SDL_SCANCODE_LEFT: SeekReplay(ReplayTime() - kSeekStepSeconds); return true;
            case SDL_SCANCODE_RIGHT: SeekReplay(ReplayTime() + kSeekStepSeconds); return true;
            case SDL_SCANCODE_HOME: SeekReplay(0.0); return true;
            case SDL_SCANCODE_END: SeekReplay(ReplayLength()); return true;
            case SDL_SCANCODE_O:
                if (!e.key.repeat) SetOrbitView(!_orbitView->Enabled());
                return true;
            case SDL_SCANCODE_C:
                if (!e.key.repeat) {
                    SetOrbitView(false);
                    _world->Cameras().cameras->NextCamera();
                }
                return true;
            default: return false;
        }
    }
    // The mouse works the menu as one finger (there are no on-screen controls to reach).
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION) {
        const bool motion = e.type == SDL_MOUSEMOTION;
        const int x = motion ? e.motion.x : e.button.x;
        const int y = motion ? e.motion.y : e.button.y;
        if (motion || e.button.button == SDL_BUTTON_LEFT) {
            const engine::PointerPhase phase = motion ? engine::PointerPhase::Move
                                               : e.type == SDL_MOUSEBUTTONDOWN ? engine::PointerPhase::Down
                                                                               : engine::PointerPhase::Up;
            _world->Ui().Events().DispatchWindow(
                -1, phase, ToWindowPixels(engine::Vec2(static_cast<float>(x), static_cast<float>(y)), false), _app->Now(),
                motion ? 0 : SDL_BUTTON_LEFT);
            _world->Ui().Events().TakeUnhandled();
        }
    }
    // The orbit view: drag with the left button to turn round the bike, the wheel to come closer.
    if (!_orbitView || !_orbitView->Enabled()) return false;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) _orbiting = true;
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) _orbiting = false;
    if (e.type == SDL_MOUSEMOTION && _orbiting) {
        _orbitView->Orbit(0.3f * static_cast<float>(e.motion.xrel), 0.3f * static_cast<float>(e.motion.yrel));
        return true;
    }
    if (e.type == SDL_MOUSEWHEEL) {
        _orbitView->Zoom(e.wheel.y > 0 ? 0.9f : 1.0f / 0.9f);
        return true;
    }
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
}

double Game::ReplayTime() const { return _world && _world->HasRide() ? _world->Session().RideTime() : 0.0; }

double Game::ReplayLength() const {
    if (!_ride) return 0.0;
    if (_ride->endTime) return *_ride->endTime;
    // A ride cut short lasts until its last event, and the second after it that was written too.
    return _ride->recording.events.empty() ? 0.0 : _ride->recording.events.back().t + 1.0;
}

float Game::ReplayTimeScale() const {
    return _replayPlaying && !_preparingSeeks ? _replaySpeed : 0.0f;
}

void Game::ApplyReplayTimeScale() {
    if (!_ride || !_world->HasRide()) return;
    _world->GetRuntime().GetTime().SetTimeScale(ReplayTimeScale());
}

void Game::EndPreparingSeeks() {
    if (!_preparingSeeks) return;
    _preparingSeeks = false;
    if (_world->HasRide()) _world->Session().Audio().SetPaused(_paused);
    ApplyReplayTimeScale();
}

void Game::SetReplayPlaying(bool playing) {
    _replayPlaying = playing;
    ApplyReplayTimeScale();
}

void Game::SetReplaySpeed(float speed) {
    _replaySpeed = speed;
    ApplyReplayTimeScale();
}

void Game::SetOrbitView(bool on) {
    if (!_orbitView) return;
    _orbitView->SetEnabled(on);
    _orbiting = false;
}

Game::ReplayWorld Game::TakeCurrentWorld() {
    ReplayWorld w;
    w.world = std::move(_world);
    w.replay = std::move(_replay);
    w.timeline = std::exchange(_timeline, {});
    w.orbitView = std::exchange(_orbitView, nullptr);
    return w;
}

void Game::PutCurrentWorld(ReplayWorld&& w) {
    _world = std::move(w.world);
    _replay = std::move(w.replay);
    _timeline = std::exchange(w.timeline, {});
    _orbitView = std::exchange(w.orbitView, nullptr);
}

Game::ReplayWorld Game::BuildSpareWorld() {
    ReplayWorld shown = TakeCurrentWorld();
    // Only the world shown is heard: a spare holds no audio device (many systems give a program
    // one at a time) until a seek shows it.
    _worldOptions.audioSuspended = true;
    try {
        BuildWorld();
    } catch (...) {
        _worldOptions.audioSuspended = false;
        throw;
    }
    _worldOptions.audioSuspended = false;
    ReplayWorld spare = TakeCurrentWorld();
    PutCurrentWorld(std::move(shown));
    spare.world->SetOutputSize(_app->GetWindow().PixelWidth(), _app->GetWindow().PixelHeight());
    spare.world->GetRenderer().SetDrawing(false);
    spare.world->Session().Audio().SetPaused(true);
    HideRidingControls(*spare.world);
    return spare;
}

int64_t Game::SeekPointSteps() const {
    const double fixed = _world->GetRuntime().GetTime().FixedDeltaTimeExact();
    return std::max<int64_t>(1, std::llround(ReplayLength() / kSeekPoints / fixed));
}

void Game::DropSpareWorlds() {
    _spareWorlds.clear();
    _retired.clear();
}

bool Game::PrepareSeeks(double seconds) {
    _retired.clear();
    if (!_ride || !_world || !_world->HasRide()) return true;
    const SteadyClock::time_point deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
    // A point without its spare gets a fresh ride (a world takes a while to build: one a slice).
    const int64_t spacing = SeekPointSteps();
    for (int k = 0; k < kSeekPoints; ++k) {
        const int64_t point = k * spacing;
        const bool covered = std::any_of(_spareWorlds.begin(), _spareWorlds.end(),
                                         [point](const ReplayWorld& w) { return w.goal == point; });
        if (covered) continue;
        if (SteadyClock::now() >= deadline) return false;
        _spareWorlds.push_back(BuildSpareWorld());
        _spareWorlds.back().goal = point;
    }
    // Then they run on to their points, the nearest ones first.
    for (ReplayWorld& spare : _spareWorlds) {
        if (!FastForward(*spare.world, spare.goal, deadline)) return false;
    }
    if (_spareWorlds.size() != static_cast<size_t>(kSeekPoints)) return false;
    EndPreparingSeeks();
    return true;
}

int64_t Game::SeekReplay(double seconds) {
    if (!_ride || !_world->HasRide()) return 0;
    const double fixed = _world->GetRuntime().GetTime().FixedDeltaTimeExact();
    const int64_t target = std::llround(std::clamp(seconds, 0.0, ReplayLength()) / fixed);
    // The simulation only runs forward, and a ride played again from its start plays exactly
    // as the first time: the moment is reached from the world nearest before it, the one on the
    // screen or a spare that ran ahead.
    int64_t from = RideStep(*_world) <= target ? RideStep(*_world) : -1;
    int spare = -1;
    for (size_t i = 0; i < _spareWorlds.size(); ++i) {
        const int64_t at = RideStep(*_spareWorlds[i].world);
        if (at <= target && at > from) {
            from = at;
            spare = static_cast<int>(i);
        }
    }
    if (from < 0) {
        // No spare yet: a fresh ride now.
        _spareWorlds.push_back(BuildSpareWorld());
        spare = static_cast<int>(_spareWorlds.size()) - 1;
        from = 0;
    }
    if (spare >= 0) {
        const bool orbit = _orbitView && _orbitView->Enabled();
        const float yaw = _orbitView ? _orbitView->YawDegrees() : 0.0f;
        const float pitch = _orbitView ? _orbitView->PitchDegrees() : 0.0f;
        const float distance = _orbitView ? _orbitView->Distance() : 0.0f;
        const bool silent = _world->Session().Audio().Paused();
        ReplayWorld left = TakeCurrentWorld();
        left.world->Session().Audio().SuspendDevice();  // kept aside or let go: no longer heard
        ReplayWorld next = std::move(_spareWorlds[static_cast<size_t>(spare)]);
        _spareWorlds.erase(_spareWorlds.begin() + spare);
        const int64_t point = next.goal;
        PutCurrentWorld(std::move(next));
        // The world left behind takes the spare's place when it can still run on to its point;
        // otherwise it goes (on the next frame: letting go of a world takes a while) and a fresh
        // ride is built for the point.
        if (RideStep(*left.world) <= point) {
            left.world->GetRenderer().SetDrawing(false);
            left.world->Session().Audio().SetPaused(true);
            left.goal = point;
            _spareWorlds.push_back(std::move(left));
        } else {
            _retired.push_back(std::move(left));
        }
        _world->SetOutputSize(_app->GetWindow().PixelWidth(), _app->GetWindow().PixelHeight());
        _world->Session().Audio().ResumeDevice();
        _world->Session().Audio().SetPaused(silent);
        _orbitView->Set(yaw, pitch, distance);
        SetOrbitView(orbit);
    }
    FastForward(*_world, target, SteadyClock::time_point::max());
    _world->GetRenderer().SetDrawing(true);
    ApplyReplayTimeScale();
    UpdateTimeline();
    return from;
}

void Game::UpdateTimeline() {
    if (!_ride || !_timeline.root) return;
    HideRidingControls(*_world);
    // A menu stops the game and gives it back at full speed; the replay keeps its own.
    const float scale = _world->GetRuntime().GetTime().TimeScale();
    if (scale > 0.0f && scale != ReplayTimeScale()) ApplyReplayTimeScale();
    const double length = ReplayLength();
    const double now = std::min(ReplayTime(), length);
    if (now >= length && _replayPlaying) SetReplayPlaying(false);
    char state[40];
    if (_preparingSeeks) {
        const auto ready = std::count_if(_spareWorlds.begin(), _spareWorlds.end(),
                                         [](const ReplayWorld& w) { return RideStep(*w.world) == w.goal; });
        std::snprintf(state, sizeof state, "Preparing %td/%d", ready, kSeekPoints);
    } else {
        std::snprintf(state, sizeof state, "%s", _replayPlaying ? "Playing" : "Paused");
    }
    char text[200];
    std::snprintf(text, sizeof text, "%s  %d:%04.1f / %d:%04.1f   x%g   %s   Space play/pause  1 2 3 speed  Left Right 5 s  O orbit  C camera",
                  state, static_cast<int>(now) / 60, std::fmod(now, 60.0),
                  static_cast<int>(length) / 60, std::fmod(length, 60.0), static_cast<double>(_replaySpeed),
                  _orbitView && _orbitView->Enabled() ? "orbit view" : "riding camera");
    _timeline.Show(length > 0.0 ? static_cast<float>(now / length) : 1.0f, text);
}

std::string Game::ActiveCameraName() const {
    if (!_world->HasRide()) return "none";
    engine::VirtualCameraBase* live = _world->Cameras().brain->ActiveCamera();
    return live ? live->Object().Name() : "none";
}

void Game::BeginFrame() {
    _world->SetOutputSize(_app->GetWindow().PixelWidth(), _app->GetWindow().PixelHeight());
    if (_preparingSeeks) {
        _world->Session().Audio().SetPaused(true);
        ApplyReplayTimeScale();
    }
    UpdateTimeline();
}

void Game::EndFrame() {
    if (_ride) PrepareSeeks(_preparingSeeks ? kSeekPrepareSecondsWhileHeld : kSeekPrepareSecondsPerFrame);
    KeepBestRide();
    if (_pendingSwitch) {
        const std::filesystem::path file = *_pendingSwitch;
        _pendingSwitch.reset();
        SwitchRide(file);
    }
}

void Game::Frame(double seconds) {
    BeginFrame();
    _world->Frame(seconds);
    EndFrame();
}

int Game::Run() {
    using Clock = std::chrono::steady_clock;
    const bool offline = _options.frames > 0;
    double last = _app->Now();
    int frame = 0;
    Clock::time_point frameStart{};
    bool timedFrame = false;
    if (_options.bench && _ride) BenchSeeksFromTheStart();
    while (_app->PumpEvents()) {
        if (_sdlInput) _sdlInput->PollSensors();
        const double now = _app->Now();
        const double dt = offline ? kOfflineFrameSeconds : std::min(now - last, kLongestFrameSeconds);
        last = now;
        BeginFrame();

        const auto start = Clock::now();
        if (_options.bench) {
            _processCpuSeconds.push_back(ProcessCpuSeconds());
            _threadCpuSeconds.push_back(ThreadCpuSeconds());
        }
        if (_options.bench && frameStart != Clock::time_point{} && !timedFrame) {
            _wholeFrameSeconds.push_back(std::chrono::duration<double>(start - frameStart).count());
        }
        frameStart = start;
        timedFrame = _options.bench && frame % kBenchTimedFrameEvery == kBenchTimedFrameEvery - 1;
        _world->GetRenderer().SetTimePasses(timedFrame);
        _world->Frame(dt);
        EndFrame();
        const double cpu = std::chrono::duration<double>(Clock::now() - start).count();
        if (timedFrame) {
            const engine::FrameStats& timed = _world->GetRenderer().LastFrameStats();
            if (timed.timed) {
                std::vector<double> ms, cpuMs;
                for (const engine::PassStats& p : timed.passes) {
                    ms.push_back(p.milliseconds);
                    cpuMs.push_back(p.cpuMilliseconds);
                }
                _passMilliseconds.push_back(std::move(ms));
                _passCpuMilliseconds.push_back(std::move(cpuMs));
            }
        } else if (_options.bench) {
            _cpuFrameSeconds.push_back(cpu);
            _renderSeconds.push_back(_world->LastRenderSeconds());
        }

        if (_world->HasRide()) {
            _dev->Record(SampleBike(_world->Session(), _world->GetRuntime().GetTime().GameTime(), RiderReadings::Skip), cpu,
                         _world->GetRenderer().LastFrameStats());
            if (!_reportedFirstRide && _options.timing) {
                _reportedFirstRide = true;
                std::printf("loamline: first riding frame %.2f s after launch\n",
                            std::chrono::duration<double>(Clock::now() - _launched).count());
            }
        }
        ++frame;
        const bool lastFrame = offline && frame >= _options.frames;
        if (_overlay->Enabled()) {
            _overlay->BeginFrame();
            _dev->Draw(ActiveCameraName());
            _overlay->EndFrame();
        }
        // Read back what the window shows (the overlay too, when it is open), before the swap.
        if (lastFrame && !_options.screenshot.empty()) {
            if (!_world->GetRenderer().SaveScreenshot(_options.screenshot)) return 1;
        }
        _app->Present();
        engine::PreferenceStore::Instance().Update(_app->Now());
        if (lastFrame) break;
    }
    if (!offline && !_options.screenshot.empty() && !_world->GetRenderer().SaveScreenshot(_options.screenshot)) return 1;
    if (_options.bench) PrintBench();
    if (_options.bench && _ride) PrintSeekBench();
    if (!_options.audioOut.empty() && _world->HasRide()) {
        try {
            _world->Session().WriteCapturedSound(_options.audioOut);
        } catch (const engine::Error& e) {
            std::fprintf(stderr, "loamline: %s\n", e.what());
            return 1;
        }
    }
    return 0;
}

void Game::BenchSeeksFromTheStart() {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    while (!PrepareSeeks(kSeekPrepareSecondsWhileHeld)) {
    }
    std::printf("loamline bench: the %d spare worlds were ready before playback after %.3f s (CPU %.3f s)\n", kSeekPoints,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ProcessCpuSeconds() - cpuStart);
    // From the replay's first moment: into its first seconds, on, to the end, and back to the start.
    const double length = ReplayLength();
    for (double f : {0.07, 0.49, 0.98, 0.0}) {
        const auto seekStart = std::chrono::steady_clock::now();
        SeekReplay(f * length);
        std::printf("loamline bench: seek from the start's spares to %.2f s took %.3f s\n", f * length,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - seekStart).count());
    }
}

void Game::PrintSeekBench() {
    // Seeks across the ride in an order that goes forward and back: from the end to the start,
    // the middle, a quarter, three quarters...
    // Between seeks the replay plays a second at 60 frames a second, as a viewer watches before
    // seeking again; those frames give the spare worlds their slices.
    const double length = ReplayLength();
    const double targets[] = {0.9, 0.1, 0.5, 0.25, 0.75, 1.0, 0.0, 0.6, 0.3, 0.95};
    std::vector<double> seconds;
    auto ready = [this] {
        return std::count_if(_spareWorlds.begin(), _spareWorlds.end(),
                             [](const ReplayWorld& w) { return RideStep(*w.world) == w.goal; });
    };
    std::printf("loamline bench: %td of %d spare worlds at their points after the frames\n", ready(), kSeekPoints);
    for (double f : targets) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        SeekReplay(f * length);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const double cpu = ProcessCpuSeconds() - cpuStart;
        double longestFrame = 0.0;
        for (int frame = 0; frame < 60; ++frame) {
            const auto frameStart = std::chrono::steady_clock::now();
            _world->Frame(kOfflineFrameSeconds);
            PrepareSeeks(kSeekPrepareSecondsPerFrame);
            longestFrame = std::max(longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count());
        }
        std::printf("loamline bench: seek to %.2f s of %.2f s took %.3f s (CPU %.3f s); the second after it: longest frame %.3f s\n",
                    f * length, length, seconds.back(), cpu, longestFrame);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("loamline bench: %zu seeks, median %.3f s, worst %.3f s\n", seconds.size(), seconds[seconds.size() / 2],
                seconds.back());
    // The longest a seek runs on with every spare in place: from a point to just before the next.
    const double fixed = _world->GetRuntime().GetTime().FixedDeltaTimeExact();
    SeekReplay(0.0);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    SeekReplay(static_cast<double>(SeekPointSteps() - 1) * fixed);
    std::printf("loamline bench: running on from a spare to just before the next (%.2f s of ride) took %.3f s (CPU %.3f s)\n",
                static_cast<double>(SeekPointSteps() - 1) * fixed,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ProcessCpuSeconds() - cpuStart);
    // A seek before the spares the last seeks used are replaced: to the end, back to just before
    // it, and a step further back, from whichever world is nearest before by then.
    const double before = std::min(length, static_cast<double>(kSeekPoints * SeekPointSteps() - 1) * fixed);
    SeekReplay(length);
    SeekReplay(before);
    const auto backStart = std::chrono::steady_clock::now();
    const double backCpuStart = ProcessCpuSeconds();
    const int64_t from = SeekReplay(before - fixed);
    std::printf("loamline bench: a seek back before the used spares were replaced ran on from %.2f s to %.2f s and took %.3f s (CPU %.3f s)\n",
                static_cast<double>(from) * fixed, before - fixed,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - backStart).count(),
                ProcessCpuSeconds() - backCpuStart);
}

void Game::PrintBench() const {
    if (_cpuFrameSeconds.empty()) return;
    // The first frames upload meshes and textures and build the static batch; leave them out.
    const size_t skip = std::min<size_t>(10, _cpuFrameSeconds.size() - 1);
    std::vector<double> v(_cpuFrameSeconds.begin() + static_cast<std::ptrdiff_t>(skip), _cpuFrameSeconds.end());
    std::sort(v.begin(), v.end());
    double sum = 0.0;
    for (double s : v) sum += s;
    const double mean = sum / static_cast<double>(v.size());
    const double p95 = v[std::min(v.size() - 1, static_cast<size_t>(0.95 * static_cast<double>(v.size())))];
    double render = 0.0;
    for (size_t i = skip; i < _renderSeconds.size(); ++i) render += _renderSeconds[i];
    render /= static_cast<double>(v.size());
    const auto& stats = _world->GetRenderer().LastFrameStats();
    std::printf(
        "loamline bench: %dx%d (scene %dx%d), %zu frames, CPU frame %.2f ms mean (drawing %.2f, simulation and scene %.2f), "
        "%.2f ms p95, %.2f ms max; %d draw calls (%d shadow), %d triangles, %d instances\n",
        _world->GetRenderer().OutputWidth(), _world->GetRenderer().OutputHeight(), _world->GetRenderer().SceneWidth(),
        _world->GetRenderer().SceneHeight(), v.size(), mean * 1000.0,
        render * 1000.0, (mean - render) * 1000.0, p95 * 1000.0, v.back() * 1000.0, stats.drawCalls,
        stats.shadowDrawCalls, stats.triangles, stats.instances);
    // Start to start, the present and the swap included.
    std::vector<double> whole(_wholeFrameSeconds.begin() + static_cast<std::ptrdiff_t>(std::min(skip, _wholeFrameSeconds.size())),
                              _wholeFrameSeconds.end());
    if (!whole.empty()) {
        std::sort(whole.begin(), whole.end());
        double wholeSum = 0.0;
        for (double s : whole) wholeSum += s;
        std::printf("  whole frame with present %.2f ms mean, %.2f ms median\n",
                    wholeSum / static_cast<double>(whole.size()) * 1000.0, whole[whole.size() / 2] * 1000.0);
    }
    // The same frames' CPU time summed over all threads (timed frames included).
    if (_processCpuSeconds.size() > skip + 1) {
        const double cpuTime = _processCpuSeconds.back() - _processCpuSeconds[skip];
        std::printf("  CPU time of all threads %.2f ms a frame\n",
                    cpuTime / static_cast<double>(_processCpuSeconds.size() - 1 - skip) * 1000.0);
        const double threadTime = _threadCpuSeconds.back() - _threadCpuSeconds[skip];
        std::printf("  CPU time of the main thread %.2f ms a frame\n",
                    threadTime / static_cast<double>(_threadCpuSeconds.size() - 1 - skip) * 1000.0);
    }
    // Per pass: the mean over the timed frames, the first ones left out like above.
    std::vector<double> passMs(static_cast<size_t>(engine::kFramePassCount), 0.0), passCpuMs = passMs;
    size_t timedCount = 0;
    for (size_t f = std::min<size_t>(2, _passMilliseconds.size()); f < _passMilliseconds.size(); ++f, ++timedCount) {
        for (size_t p = 0; p < passMs.size(); ++p) {
            passMs[p] += _passMilliseconds[f][p];
            passCpuMs[p] += _passCpuMilliseconds[f][p];
        }
    }
    for (double& ms : passMs) ms /= static_cast<double>(std::max<size_t>(timedCount, 1));
    for (double& ms : passCpuMs) ms /= static_cast<double>(std::max<size_t>(timedCount, 1));
    std::printf("%s", engine::FormatPassTable(stats, timedCount > 0 ? &passMs : nullptr, &passCpuMs).c_str());
}

}  // namespace App
