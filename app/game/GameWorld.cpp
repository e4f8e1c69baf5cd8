#include "app/game/GameWorld.h"

#include "app/session/RidingSession.h"
#include "content/visuals/ParkVisuals.h"
#include "engine/camera/CameraBrain.h"
#include "engine/scene/Runtime.h"

namespace App {

GameWorld::GameWorld(const GameWorldOptions& options) {
    _runtime = std::make_unique<engine::Runtime>();
    RidingSessionOptions session;
    session.scene = options.scene;
    session.dataFolder = options.dataFolder;
    session.inputOnGameTime = options.inputOnGameTime;
    _session = std::make_unique<RidingSession>(*_runtime, session);

    _renderer = &_runtime->AddService(std::make_unique<engine::Renderer>(options.renderer));
    // One lit material for the whole ride: every model carries its colours in its vertices, so
    // the frame binds one program and one set of values for all of them.
    auto material = _renderer->CreateMaterial("Lit", engine::Color{1, 1, 1, 1});
    _terrain = Content::Visuals::AttachParkVisuals(_session->GetScene(), material);
    _bikeModels = Content::Visuals::AttachBikeVisuals(_session->BikeObject(), material);
    _cameras = Content::Visuals::BuildRidingCameras(_session->GetScene(), _session->BikeObject(), _bikeModels);
    // Two stages of the window's own bracket the renderer's.
    _runtime->AddStageBefore(engine::stages::kRender, {"RenderClockStart", engine::StageClock::UnscaledFrame, true});
    _runtime->AddStageAfter(engine::stages::kRender, {"RenderClockEnd", engine::StageClock::UnscaledFrame, true});
    _runtime->Attach("RenderClockStart", [this] { _renderStart = std::chrono::steady_clock::now(); });
    _renderer->Attach(*_runtime);
    _runtime->Attach("RenderClockEnd", [this] {
        _lastRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _renderStart).count();
    });
}

GameWorld::~GameWorld() {
    _session.reset();
    _runtime.reset();
}

void GameWorld::SetOutputSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    _renderer->SetOutputToWindow(pixelWidth, pixelHeight);
    _cameras.brain->Settings().aspect = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
}

void GameWorld::Frame(double realSeconds) { _runtime->Frame(realSeconds); }

}  // namespace App
