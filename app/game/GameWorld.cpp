#include "app/game/GameWorld.h"

#include <chrono>
#include <future>

#include "app/session/RidingSession.h"
#include "content/park/RidingScenes.h"
#include "content/scenes/StartScenes.h"
#include "engine/render/BlurPass.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/scenes/SceneLoader.h"
#include "content/visuals/GateVisuals.h"
#include "content/visuals/ParkVisuals.h"
#include "content/visuals/SpeedEffects.h"
#include "engine/camera/CameraBrain.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/runs/TimedRuns.h"
#include "game/ui/InitializationSceneController.h"
#include "game/ui/ScreenFader.h"

namespace App {

namespace {
engine::Routine WaitForStartup(Scripts::UI::InitializationSceneController* controller) {
    co_await engine::WaitUntil([controller] { return controller->Finished(); });
}
}  // namespace

GameWorld::GameWorld(const GameWorldOptions& options) : _options(options), _created(std::chrono::steady_clock::now()) {
    // The slow part of the scene's models (textures, the terrain's data and grass) is made on a
    // worker from the start, after the park's layout (itself generated on a worker).
    const bool park = options.scene == Content::RidingSceneNames::kPark;
    std::shared_future<std::shared_ptr<const Content::ParkLayout>> layout;
    if (park) layout = Content::DefaultParkLayoutAsync();
    _visualsData = std::async(std::launch::async, [layout, renderer = options.renderer] {
                       return Content::Visuals::PrepareParkVisuals(layout.valid() ? layout.get() : nullptr, &renderer);
                   }).share();
    _runtime = std::make_unique<engine::Runtime>();
    _renderer = &_runtime->AddService(std::make_unique<engine::Renderer>(options.renderer));
    _blur = &engine::BlurRenderFeature::Install(*_renderer);
    // Two stages of the window's own bracket the renderer's.
    _runtime->AddStageBefore(engine::stages::kRender, {"RenderClockStart", engine::StageClock::UnscaledFrame, true});
    _runtime->AddStageAfter(engine::stages::kRender, {"RenderClockEnd", engine::StageClock::UnscaledFrame, true});
    _runtime->Attach("RenderClockStart", [this] { _renderStart = std::chrono::steady_clock::now(); });
    _renderer->Attach(*_runtime);
    // The on-screen controls and screens, drawn over the finished picture.
    _ui = &engine::UiSystem::Of(*_runtime);
    _ui->LoadFonts(options.dataFolder);
    _dpi = options.density > 0.0f ? options.density * 160.0f : options.windowDpi;
    _uiRenderer = std::make_unique<engine::UiRenderer>(*_ui);
    _uiRenderer->Attach(*_runtime, *_renderer);
    _runtime->Attach("RenderClockEnd", [this] {
        _lastRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _renderStart).count();
        if (_rideReady && _firstRidingFrame < 0.0) {
            _firstRidingFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - _created).count();
        }
    });

    if (!options.startup) {
        BuildRide(nullptr);
        return;
    }
    engine::SceneManager& scenes = _runtime->Scenes();
    Content::RegisterStartScenes(scenes, options.scene);
    Content::RegisterRidingScenes(scenes);
    if (park) {
        // The ride's own pieces (bike, cameras, sound, controls) and the park's models join the
        // park as the last steps of its load while the loading screen covers it: a piece a step,
        // the models' slow part waited for from its worker, their uploads to the GPU spread over
        // frames within the load's budget.
        scenes.RegisterStaged(options.scene, [this](engine::Scene& scene) {
            auto pending = Content::DefaultParkLayoutAsync();
            engine::SceneLoadPlan plan = Content::ParkSteps(scene, [pending]() -> std::shared_ptr<const Content::ParkLayout> {
                if (pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
                return pending.get();
            });
            plan.Then([this, &scene] {
                BuildSession(&scene);
                return true;
            });
            plan.Then([this] { return _visualsData.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
            plan.Then([this] { return Content::Visuals::UploadNextParkTexture(*_visualsData.get()); });
            plan.Then([this] {
                BuildWorldVisuals();
                return true;
            });
            plan.Then([this] {
                if (_terrain) _renderer->PrepareTerrainGpu(*_terrain);
                return true;
            });
            plan.Then([this] {
                _renderer->PrepareStaticBatches();
                return true;
            });
            plan.Then([this, &scenes = _runtime->Scenes()] { return _renderer->UploadPendingMeshes(0.5 * scenes.StepBudgetSeconds()); });
            plan.Then([this] {
                // The ride's models, held back with the park's at once, before a frame draws
                // them; then the views in a step of their own.
                BuildRideModels();
                HoldBackModels();
                return true;
            });
            plan.Then([this] {
                BuildRideViews();
                return true;
            });
            plan.Then([this] { return ReleaseHeldBackModels(); });
            return plan;
        });
    } else {
        Scripts::Scenes::SceneLoader::Instance(*_runtime).OnSceneLoaded = [this] {
            BuildRide(_runtime->Scenes().GetSceneByName(_options.scene));
        };
    }
    engine::Scene& init = scenes.LoadScene(Content::StartSceneNames::kInit);
    // The start-up steps plug into the initialisation scene's hook: the screens join its scene
    // and the hook's routine ends when the last step is settled.
    for (engine::SceneObject* root : init.Roots()) {
        auto* initialisation = root->GetComponent<Scripts::Scenes::Initialisation>();
        if (!initialisation) continue;
        initialisation->StartupSteps = [this, &init]() -> engine::Routine {
            Content::Ui::StartupOptions startup;
            startup.dataFolder = _options.dataFolder;
            startup.setTargetFrameRate = _options.app.SetTargetFrameRate;
            startup.quit = _options.app.Quit;
            _startup = Content::Ui::BuildStartupScreens(init, startup);
            return WaitForStartup(_startup.controller);
        };
    }
}

void GameWorld::BuildRide(engine::Scene* loadedScene) {
    BuildSession(loadedScene);
    BuildWorldVisuals();
    BuildRideViews();
}

void GameWorld::BuildSession(engine::Scene* loadedScene) {
    RidingSessionOptions session;
    session.scene = _options.scene;
    session.spawn = _options.spawn;
    session.loadedScene = loadedScene;
    session.dataFolder = _options.dataFolder;
    session.inputOnGameTime = _options.inputOnGameTime;
    session.audio = _options.audio;
    session.audioSuspended = _options.audioSuspended;
    session.runsFolder = _options.runsFolder;
    _session = std::make_unique<RidingSession>(*_runtime, session);
}

void GameWorld::BuildWorldVisuals() {
    // One lit material for the whole ride: every model carries its colours in its vertices, so
    // the frame binds one program and one set of values for all of them.
    _material = _renderer->CreateMaterial("Lit", engine::Color{1, 1, 1, 1});
    std::shared_ptr<Content::Visuals::ParkVisualsData> prepared = _visualsData.valid() ? _visualsData.get() : nullptr;
    _visualsData = {};
    _terrain = Content::Visuals::AttachParkVisuals(_session->GetScene(), _material, {}, std::move(prepared));
}

void GameWorld::BuildRideViews() {
    if (!_rideModelsBuilt) BuildRideModels();
    _cameras = Content::Visuals::BuildRidingCameras(_session->GetScene(), _session->BikeObject(), _bikeModels);
    _session->AttachAudioListener(*_cameras.mainCamera);
    _hud = Content::Ui::BuildRidingHud(_session->GetScene(), _options.controlsType);
    _runHud = &Content::Ui::BuildRunHud(*_hud.canvasObject, _session->Runs(), _session->Tricks());
    _menu = Content::Ui::BuildRidingMenu(_hud, MenuOptions());
    _rideReady = true;
    if (_outputWidth > 0) SetOutputSize(_outputWidth, _outputHeight);
    if (OnRideBuilt) OnRideBuilt();
}

void GameWorld::BuildRideModels() {
    _bikeModels = Content::Visuals::AttachBikeVisuals(_session->BikeObject(), _material);
    Content::Visuals::AttachSpeedEffects(_session->BikeObject(), _material);
    if (Scripts::Runs::TimedRuns* runs = _session->Runs()) {
        _ghost = &Content::Visuals::AttachGhost(_session->BikeObject(), *runs, _material);
        Content::Visuals::AttachCourseGates(_session->GetScene(), runs->Course(), _material);
    }
    _rideModelsBuilt = true;
}

void GameWorld::HoldBackModels() {
    // The first frame that draws a kind of model prepares its programs, which a software
    // rasterizer compiles only then; every kind in one frame would stall the loading screen that
    // covers them. So the first frames with the ride's views draw the models a kind a frame.
    // Static models, the terrain, the moving models; each instanced set (thousands of trees, the
    // rocks, the shrubs) on a frame of its own.
    std::vector<engine::Component*> statics, terrains, skinned, moving;
    std::vector<std::vector<engine::Component*>> instanced;
    for (engine::SceneObject* o : _session->GetScene().AllObjects()) {
        for (auto* r : o->GetComponents<engine::MeshRenderer>()) (r->isStatic ? statics : moving).push_back(r);
        for (auto* t : o->GetComponents<engine::TerrainRenderer>()) terrains.push_back(t);
        for (auto* r : o->GetComponents<engine::InstancedRenderer>()) instanced.push_back({r});
        for (auto* r : o->GetComponents<engine::SkinnedMeshRenderer>()) skinned.push_back(r);
        for (auto* r : o->GetComponents<engine::LineRenderer>()) moving.push_back(r);
    }
    _heldBack = {std::move(statics), std::move(terrains)};
    for (auto& one : instanced) _heldBack.push_back(std::move(one));
    _heldBack.push_back(std::move(skinned));
    _heldBack.push_back(std::move(moving));
    for (auto& group : _heldBack) {
        std::erase_if(group, [](engine::Component* c) { return !c->Enabled(); });
        for (engine::Component* c : group) c->SetEnabled(false);
    }
    std::erase_if(_heldBack, [](const auto& group) { return group.empty(); });
}

bool GameWorld::ReleaseHeldBackModels() {
    if (_heldBack.empty()) return true;
    for (engine::Component* c : _heldBack.front()) c->SetEnabled(true);
    _heldBack.erase(_heldBack.begin());
    return _heldBack.empty();
}

Content::Ui::RidingMenuOptions GameWorld::MenuOptions() const {
    Content::Ui::RidingMenuOptions o;
    o.app = _options.app;
    o.keptRides = _options.keptRides;
    o.watch = _options.watch;
    o.rideAgain = _options.rideAgain;
    o.renderQuality = _options.renderQuality;
    o.pauseAudio = [this](bool paused) { _session->Audio().SetPaused(paused); };
    o.blur = [this](float strength) { _blur->Volume().SetStrenght(strength); };
    // The first ride's tutorial opens when the scene loader's last fade-in has uncovered the ride;
    // a ride started straight from the command line (tests, benchmarks) goes on without it.
    if (_options.startup) {
        o.onFadeInComplete = [this](std::function<void()> action) {
            Scripts::UI::ScreenFader::Instance(*_runtime).OnFadeInComplete = std::move(action);
        };
    }
    return o;
}

GameWorld::~GameWorld() {
    _uiRenderer.reset();
    _session.reset();
    _runtime.reset();
}

void GameWorld::SetOutputSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    _outputWidth = pixelWidth;
    _outputHeight = pixelHeight;
    _renderer->SetOutputToWindow(pixelWidth, pixelHeight);
    _ui->SetScreen(pixelWidth, pixelHeight, _dpi);
    if (_cameras.brain) _cameras.brain->Settings().aspect = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
}

void GameWorld::Frame(double realSeconds) { _runtime->Frame(realSeconds); }

}  // namespace App
