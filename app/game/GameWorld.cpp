#include "app/game/GameWorld.h"

#include "app/session/RidingSession.h"
#include "content/visuals/ParkVisuals.h"
#include "content/visuals/SpeedEffects.h"
#include "engine/camera/CameraBrain.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSystem.h"
#include "engine/scene/Time.h"

namespace App {

namespace {
// The ride fades in as the scene loader's last fade-in would.
constexpr float kRideFadeInSeconds = 1.0f;
}  // namespace

GameWorld::GameWorld(const GameWorldOptions& options) {
    _runtime = std::make_unique<engine::Runtime>();
    RidingSessionOptions session;
    session.scene = options.scene;
    session.dataFolder = options.dataFolder;
    session.inputOnGameTime = options.inputOnGameTime;
    session.audio = options.audio;
    _session = std::make_unique<RidingSession>(*_runtime, session);

    _renderer = &_runtime->AddService(std::make_unique<engine::Renderer>(options.renderer));
    // One lit material for the whole ride: every model carries its colours in its vertices, so
    // the frame binds one program and one set of values for all of them.
    auto material = _renderer->CreateMaterial("Lit", engine::Color{1, 1, 1, 1});
    _terrain = Content::Visuals::AttachParkVisuals(_session->GetScene(), material);
    _bikeModels = Content::Visuals::AttachBikeVisuals(_session->BikeObject(), material);
    Content::Visuals::AttachSpeedEffects(_session->BikeObject(), material);
    _cameras = Content::Visuals::BuildRidingCameras(_session->GetScene(), _session->BikeObject(), _bikeModels);
    _session->AttachAudioListener(*_cameras.mainCamera);
    // Two stages of the window's own bracket the renderer's.
    _runtime->AddStageBefore(engine::stages::kRender, {"RenderClockStart", engine::StageClock::UnscaledFrame, true});
    _runtime->AddStageAfter(engine::stages::kRender, {"RenderClockEnd", engine::StageClock::UnscaledFrame, true});
    _runtime->Attach("RenderClockStart", [this] { _renderStart = std::chrono::steady_clock::now(); });
    _renderer->Attach(*_runtime);
    // The on-screen controls, drawn over the finished picture.
    _ui = &engine::UiSystem::Of(*_runtime);
    _ui->LoadFonts(options.dataFolder);
    _dpi = options.density > 0.0f ? options.density * 160.0f : options.windowDpi;
    _hud = Content::Ui::BuildRidingHud(_session->GetScene(), options.controlsType);
    _app = options.app;
    if (!options.startup) _menu = Content::Ui::BuildRidingMenu(_hud, MenuOptions(false));
    _uiRenderer = std::make_unique<engine::UiRenderer>(*_ui);
    _uiRenderer->Attach(*_runtime, *_renderer);
    _runtime->Attach("RenderClockEnd", [this] {
        _lastRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _renderStart).count();
    });
}

GameWorld::~GameWorld() {
    _uiRenderer.reset();
    _session.reset();
    _runtime.reset();
}

Content::Ui::RidingMenuOptions GameWorld::MenuOptions(bool afterStartup) {
    Content::Ui::RidingMenuOptions o;
    o.app = _app;
    o.pauseAudio = [this](bool paused) { _session->Audio().SetPaused(paused); };
    // The first ride's tutorial opens when the ride fades in after the start-up steps; a ride
    // started straight from the command line (tests, benchmarks) goes on without it.
    if (afterStartup) o.onFadeInComplete = [this](std::function<void()> action) { _onFadeInComplete.push_back(std::move(action)); };
    return o;
}

void GameWorld::ShowStartup(Content::Ui::StartupOptions options) {
    engine::Time& time = _runtime->GetTime();
    time.SetTimeScale(0.0f);
    options.finished = [this, &time] {
        // The riding scene's menus come now, as they would with the scene: their settings load
        // what the steps stored (the control type among them).
        _menu = Content::Ui::BuildRidingMenu(_hud, MenuOptions(true));
        _startup.canvasObject->SetActive(false);
        time.SetTimeScale(1.0f);
        Content::Ui::FadeCurtain(*_startup.curtain, 0.0f, kRideFadeInSeconds).OnComplete([this] {
            auto actions = std::move(_onFadeInComplete);
            _onFadeInComplete.clear();
            for (auto& action : actions) action();
        });
    };
    _startup = Content::Ui::BuildStartupScreens(_session->GetScene(), options);
}

void GameWorld::SetOutputSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    _renderer->SetOutputToWindow(pixelWidth, pixelHeight);
    _ui->SetScreen(pixelWidth, pixelHeight, _dpi);
    _cameras.brain->Settings().aspect = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
}

void GameWorld::Frame(double realSeconds) { _runtime->Frame(realSeconds); }

}  // namespace App
