#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/park/SpawnPose.h"
#include "content/ui/RidingHud.h"
#include "content/ui/RidingMenu.h"
#include "content/ui/RunHud.h"
#include "content/ui/StartupScreens.h"
#include "content/visuals/BikeVisuals.h"
#include "content/visuals/GhostVisual.h"
#include "content/visuals/ParkVisuals.h"
#include "content/visuals/RidingCameras.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/Renderer.h"

namespace engine {
class BlurRenderFeature;
class Component;
class Runtime;
class TerrainRenderer;
class UiRenderer;
class UiSystem;
}  // namespace engine

namespace App {

class RidingSession;

struct GameWorldOptions {
    std::string scene = "Park";
    std::optional<Content::SpawnPose> spawn;  // the scene's own start pose when empty
    std::filesystem::path dataFolder;  // resolved assets folder
    bool inputOnGameTime = false;      // recorded rides stamp game time; live devices real time
    engine::RendererSettings renderer;
    int renderQuality = -1;  // the command line's quality for this run (0 low .. 2 high), or -1: the stored one
    float density = 0.0f;  // > 0 overrides the screen's density (1 = 160 dpi)
    float windowDpi = 0.0f;  // what the display reports; 0 when it does not say
    int controlsType = 0;  // "ControlsType": 0 touch, 1 tilt
    engine::AudioOutput audio = engine::AudioOutput::Device;
    bool audioSuspended = false;  // a world built to be kept aside: no device until resumed
    // Start at the initialisation scene, which loads `scene` through the loading screen; the ride
    // is built once the scene has loaded. Otherwise the ride is built at once.
    bool startup = false;
    Scripts::UI::ApplicationControls app;  // what the settings reach of the window's app
    // The menu's replays screen: the kept rides, watching one, riding again from a replay.
    std::function<std::vector<Content::Ui::KeptRideEntry>()> keptRides;
    std::function<void(const std::filesystem::path&)> watch;
    std::function<void()> rideAgain;
    std::filesystem::path runsFolder;      // where best runs are kept; empty: for this ride only
};

// The ride as the window shows it: the same RidingSession the headless simulator runs, plus the
// render step only the game takes (the renderer service, the park's and the bike's models, the
// cameras). Needs a current GL context for its whole life.
class GameWorld {
public:
    explicit GameWorld(const GameWorldOptions& options);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Output size in pixels; also the aspect the cameras compose for.
    void SetOutputSize(int pixelWidth, int pixelHeight);
    // One frame of the player loop: whole 0.02 s physics steps for the time that has passed, the
    // frame updates, the cameras and the drawing.
    void Frame(double realSeconds);

    engine::Runtime& GetRuntime() const { return *_runtime; }
    // The ride is there (at once, or once the riding scene has loaded behind the loading screen).
    bool HasRide() const { return _rideReady; }
    // Seconds from the world's creation to its first frame with the ride; negative until then.
    double SecondsToFirstRidingFrame() const { return _firstRidingFrame; }
    RidingSession& Session() const { return *_session; }
    engine::Renderer& GetRenderer() const { return *_renderer; }
    const Content::Visuals::RidingCameraRig& Cameras() const { return _cameras; }
    const Content::Visuals::BikeVisualObjects& BikeModels() const { return _bikeModels; }
    engine::TerrainRenderer* Terrain() const { return _terrain; }
    const Content::Ui::RidingHud& Hud() const { return _hud; }
    const Content::Ui::RidingMenu& Menu() const { return _menu; }
    // The run clock, splits and trick feed over the picture.
    Content::Ui::RunHudView* RunHud() const { return _runHud; }
    // The best run's ghost; null when the scene has no timed course.
    Content::Visuals::GhostDriver* Ghost() const { return _ghost; }
    // The start-up steps of the initialisation scene; empty when the ride started straight away.
    const Content::Ui::StartupScreens& Startup() const { return _startup; }
    engine::UiSystem& Ui() const { return *_ui; }
    // Called once the ride has been built (the game hooks its input and replay to it).
    std::function<void()> OnRideBuilt;
    // The blurred copy of the picture behind menus: set its volume's strength to show it.
    engine::BlurRenderFeature& Blur() const { return *_blur; }
    // CPU time the last frame spent drawing (submitting to GL and, on a software rasterizer,
    // rasterizing), as opposed to simulating and updating the scene (s).
    double LastRenderSeconds() const { return _lastRenderSeconds; }

private:
    // The ride in three pieces, so a load can spread them over frames: the session (physics,
    // input, bike, sound), the park's models, and the bike's models, cameras and controls.
    void BuildRide(engine::Scene* loadedScene);
    void BuildSession(engine::Scene* loadedScene);
    void BuildWorldVisuals();
    void BuildRideViews();
    void BuildRideModels();  // the bike's, the ghost's and the gates' models (BuildRideViews makes them if needed)
    // Under the loading screen: the park's terrain and instanced models switched off before the
    // ride's views come, then back on a kind a step (see HoldBackModels).
    void HoldBackModels();
    bool ReleaseHeldBackModels();
    Content::Ui::RidingMenuOptions MenuOptions() const;

    GameWorldOptions _options;
    std::unique_ptr<engine::Runtime> _runtime;
    std::unique_ptr<RidingSession> _session;
    engine::Renderer* _renderer = nullptr;
    Content::Visuals::BikeVisualObjects _bikeModels;
    Content::Visuals::RidingCameraRig _cameras;
    engine::TerrainRenderer* _terrain = nullptr;
    engine::UiSystem* _ui = nullptr;
    std::unique_ptr<engine::UiRenderer> _uiRenderer;
    Content::Ui::RidingHud _hud;
    Content::Ui::RidingMenu _menu;
    Content::Ui::RunHudView* _runHud = nullptr;
    Content::Visuals::GhostDriver* _ghost = nullptr;
    Content::Ui::StartupScreens _startup;
    engine::BlurRenderFeature* _blur = nullptr;
    std::shared_ptr<engine::Material> _material;
    // The models' slow part, made on a worker from the start (used up by BuildWorldVisuals).
    std::shared_future<std::shared_ptr<Content::Visuals::ParkVisualsData>> _visualsData;
    std::vector<std::vector<engine::Component*>> _heldBack;
    bool _rideReady = false;
    bool _rideModelsBuilt = false;
    float _dpi = 0.0f;
    std::chrono::steady_clock::time_point _created;
    double _firstRidingFrame = -1.0;
    int _outputWidth = 0;
    int _outputHeight = 0;
    std::chrono::steady_clock::time_point _renderStart;
    double _lastRenderSeconds = 0.0;
};

}  // namespace App
