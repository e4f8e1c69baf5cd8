#include "app/game/GameWorld.h"

#include "app/session/RidingSession.h"
#include "content/visuals/ParkVisuals.h"
#include "engine/camera/CameraBrain.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSystem.h"

namespace App {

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
    _menu = Content::Ui::BuildRidingMenu(_hud, options.app);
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

void GameWorld::SetOutputSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    _renderer->SetOutputToWindow(pixelWidth, pixelHeight);
    _ui->SetScreen(pixelWidth, pixelHeight, _dpi);
    _cameras.brain->Settings().aspect = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
}

void GameWorld::Frame(double realSeconds) { _runtime->Frame(realSeconds); }

}  // namespace App
