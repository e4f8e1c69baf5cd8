#include "app/game/Game.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/game/DevOverlay.h"
#include "app/game/GameWorld.h"
#include "app/session/RidingSession.h"
#include "app/session/Telemetry.h"
#include "app/session/UsageError.h"
#include "content/park/RidingScenes.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Errors.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplay.h"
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

namespace App {

namespace {

// Offline runs (a frame count, a benchmark) advance the game by one 60 Hz frame per rendered
// frame, whatever the machine manages, so the same ride gives the same picture everywhere.
constexpr double kOfflineFrameSeconds = 1.0 / 60.0;
// A frame that took longer than this (a stall, a debugger stop) still advances the game by only
// this much, so the physics does not run a burst of catch-up steps.
constexpr double kLongestFrameSeconds = 0.1;
constexpr int kDefaultBenchFrames = 600;
// One frame in this many is drawn with its passes timed (and left out of the frame figures).
constexpr int kBenchTimedFrameEvery = 5;

// CPU time of every thread of the process (the software rasteriser's too), in seconds: on a
// shared machine a steadier measure of a frame's work than the clock on the wall.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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

    engine::PreferenceStore& prefs =
        engine::PreferenceStore::OpenInstance(engine::PreferenceStore::ChooseFile(_options.prefsFile, PlatformPrefsFolder()));
    if (!offline) _app->SetTargetFrameRate(prefs.GetInt("TargetFPS", 60));

    engine::TerrainCollider::SetCacheFolder(engine::DataFolder::UserCacheFolder());
    GameWorldOptions world;
    world.scene = _options.scene;
    world.dataFolder = engine::DataFolder::Resolve(_options.dataFolder);
    world.inputOnGameTime = !_options.inputFile.empty();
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
    _world = std::make_unique<GameWorld>(world);
    _recording = std::move(recording);
    // Straight to riding the ride is there now; from the initialisation scene once the riding
    // scene has loaded behind the loading screen.
    if (_world->HasRide()) {
        ConnectInput();
    } else {
        _world->OnRideBuilt = [this] { ConnectInput(); };
    }

    _overlay = std::make_unique<engine::DebugOverlay>(*_app);
    _overlay->SetVisible(_options.overlay);
    _dev = std::make_unique<DevOverlay>(*_overlay);

    _app->AddEventListener([this](const SDL_Event& e) { OnEvent(&e); });
    _app->RegisterOnPause([this](bool paused) { SetPaused(paused); });
    _app->RegisterOnSave([] { engine::PreferenceStore::Instance().Flush(); });
}

void Game::ConnectInput() {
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
        _sdlInput = std::make_unique<engine::SdlInputBackend>(_world->Session().Input());
        _world->GetRuntime().Attach(engine::stages::kPointerInput, [this] { DispatchPointers(); });
    }
}

Game::~Game() {
    // The replay and the backend feed the input system the world owns; the world needs the
    // window's GL context while it lets go of its meshes.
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

std::string Game::ActiveCameraName() const {
    if (!_world->HasRide()) return "none";
    engine::VirtualCameraBase* live = _world->Cameras().brain->ActiveCamera();
    return live ? live->Object().Name() : "none";
}

int Game::Run() {
    using Clock = std::chrono::steady_clock;
    const bool offline = _options.frames > 0;
    double last = _app->Now();
    int frame = 0;
    Clock::time_point frameStart{};
    bool timedFrame = false;
    while (_app->PumpEvents()) {
        if (_sdlInput) _sdlInput->PollSensors();
        const double now = _app->Now();
        const double dt = offline ? kOfflineFrameSeconds : std::min(now - last, kLongestFrameSeconds);
        last = now;
        _world->SetOutputSize(_app->GetWindow().PixelWidth(), _app->GetWindow().PixelHeight());

        const auto start = Clock::now();
        if (_options.bench) _processCpuSeconds.push_back(ProcessCpuSeconds());
        if (_options.bench && frameStart != Clock::time_point{} && !timedFrame) {
            _wholeFrameSeconds.push_back(std::chrono::duration<double>(start - frameStart).count());
        }
        frameStart = start;
        timedFrame = _options.bench && frame % kBenchTimedFrameEvery == kBenchTimedFrameEvery - 1;
        _world->GetRenderer().SetTimePasses(timedFrame);
        _world->Frame(dt);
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
