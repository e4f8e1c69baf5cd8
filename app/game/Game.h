#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>
#include <optional>

#include "app/game/GameOptions.h"
#include "app/game/GameWorld.h"
#include "content/ui/ReplayTimeline.h"
#include "engine/core/Math.h"
#include "engine/input/InputRecording.h"
#include "game/replay/RideFile.h"

namespace engine {
class Application;
class DebugOverlay;
class InputReplay;
class OrbitViewCamera;
class SdlInputBackend;
}  // namespace engine

namespace Scripts::Replay {
class RideRecorder;
}

namespace App {

class DevOverlay;

// The game in its window: opens at the initialisation scene, which loads the park through the
// loading screen (or, given a scene or a recorded ride, straight into riding), rides on the keyboard and
// gamepads (or a recorded ride), draws through the camera brain, and pauses and saves the
// preferences when the window loses focus.
class Game {
public:
    // Opens the window (engine::DisplayUnavailableError when there is no display) and builds the
    // world. UsageError for an unreadable ride file; engine errors for bad data.
    explicit Game(const GameOptions& options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs until the window closes, the menu quits, or the requested frames are done. Returns the exit code.
    int Run();
    // One frame of Run's loop, `seconds` of real time long, without the window's events and the
    // present: the timeline, the world's frame (drawn), the spare worlds' slice of a replay.
    void Frame(double seconds);

    // --- the replay (--replay) ------------------------------------------------------------------
    // Seconds of the ride the replay shows, and how long the ride is.
    double ReplayTime() const;
    double ReplayLength() const;
    // Puts the replay at `seconds` (clamped to the ride): simulates forward from the nearest world
    // before the moment (the one on the screen or a spare, which then takes its place; a fresh
    // ride when there is none); nothing is drawn meanwhile. Returns the ride step it ran on from.
    int64_t SeekReplay(double seconds);
    void SetReplayPlaying(bool playing);
    // 1, 0.5 or 0.25.
    void SetReplaySpeed(float speed);
    void SetOrbitView(bool on);
    // Brings the spare worlds a seek starts from (fresh rides run ahead to points spread along
    // the replay) closer to their points for up to `seconds` of wall time; Run gives each frame a
    // slice. Returns true once every spare is at its point.
    bool PrepareSeeks(double seconds);
    // Lets go of the spare worlds (the next seek back starts a fresh ride).
    void DropSpareWorlds();
    // A replay just opened holds still and silent, its timeline saying so, while its spares are
    // made ready in large slices; it starts playing once they are (so any seek from its first
    // moment starts from a spare). PrepareSeeks returning true ends it.
    bool PreparingSeeks() const { return _preparingSeeks; }
    GameWorld& World() const { return *_world; }

private:
    void OnEvent(const void* sdlEvent);
    // Around the world's frame in Run's loop.
    void BeginFrame();
    void EndFrame();
    // Hands the pointer and touch events SDL gave since the last frame to the UI.
    void DispatchPointers();
    engine::Vec2 ToWindowPixels(engine::Vec2 position, bool normalized) const;
    void SetPaused(bool paused);
    // The replay or the live devices, onto the ride's input system.
    void ConnectInput();
    void PrintBench() const;
    void BuildWorld();
    void StartRecording();
    void KeepBestRide();
    // The riding settings of the kept ride being watched, in a store that is never written; the
    // sound and picture settings from the player's file.
    void UseReplayPreferences();
    // Between frames: watch the kept ride `file`, or ride again when it is empty.
    void SwitchRide(const std::filesystem::path& file);
    std::vector<Content::Ui::KeptRideEntry> KeptRides() const;
    bool OnReplayEvent(const void* sdlEvent);
    void ApplyReplayTimeScale();
    float ReplayTimeScale() const;
    void EndPreparingSeeks();
    void UpdateTimeline();
    void PrintSeekBench();
    // Before the bench's frames: how long the spares take to get ready, then seeks from there.
    void BenchSeeksFromTheStart();
    // A replay's world with what plays the ride into it: the one on the screen, or a spare.
    struct ReplayWorld {
        std::unique_ptr<GameWorld> world;
        std::unique_ptr<engine::InputReplay> replay;  // destroyed before its world
        Content::Ui::ReplayTimeline timeline;
        engine::OrbitViewCamera* orbitView = nullptr;
        int64_t goal = 0;  // the ride step a spare runs ahead to
    };
    ReplayWorld TakeCurrentWorld();
    void PutCurrentWorld(ReplayWorld&& w);
    // A fresh replay world beside the one on the screen, drawing nothing and silent.
    ReplayWorld BuildSpareWorld();
    // Spares for every point along the ride that has none (built on the next PrepareSeeks).
    void PlanSpareWorlds();
    int64_t SeekPointSteps() const;
    std::string ActiveCameraName() const;

    GameOptions _options;
    std::unique_ptr<engine::Application> _app;
    std::unique_ptr<GameWorld> _world;
    std::unique_ptr<engine::SdlInputBackend> _sdlInput;
    std::unique_ptr<engine::InputReplay> _replay;
    std::unique_ptr<engine::DebugOverlay> _overlay;
    std::unique_ptr<DevOverlay> _dev;
    float _timeScaleBeforePause = 1.0f;
    engine::InputRecording _recording;
    GameWorldOptions _worldOptions;
    std::optional<Scripts::Replay::RideFile> _ride;  // the kept ride --replay watches
    std::unique_ptr<Scripts::Replay::RideRecorder> _recorder;
    std::filesystem::path _ridesFolder;
    Content::Ui::ReplayTimeline _timeline;
    engine::OrbitViewCamera* _orbitView = nullptr;
    std::vector<ReplayWorld> _spareWorlds;
    std::vector<ReplayWorld> _retired;  // worlds a seek left, let go of on the next frame
    float _replaySpeed = 1.0f;
    bool _replayPlaying = true;
    bool _preparingSeeks = false;  // a replay just opened waits for its spares
    bool _orbiting = false;  // the mouse drags the orbit view
    bool _keptBest = false;  // this ride's recording is kept as a personal best's
    std::filesystem::path _prefsFile;
    std::string _rideScene;  // the scene a ride (not a replay) is ridden on
    std::optional<std::filesystem::path> _pendingSwitch;  // asked for from the menu, done after the frame
    std::chrono::steady_clock::time_point _launched = std::chrono::steady_clock::now();
    bool _reportedFirstRide = false;
    bool _paused = false;
    double _pausedReplaySeconds = 0.0;  // real time a replayed ride spent with the game stopped
    std::vector<double> _cpuFrameSeconds;  // per frame, for --bench
    std::vector<double> _renderSeconds;    // the drawing part of each
    std::vector<double> _processCpuSeconds;  // at the start of each frame
    std::vector<double> _threadCpuSeconds;   // the main thread's, at the same moments
    std::vector<double> _wholeFrameSeconds;  // each frame with its present, start to start
    std::vector<std::vector<double>> _passMilliseconds;     // per timed frame, per pass
    std::vector<std::vector<double>> _passCpuMilliseconds;  // the same in CPU time of all threads
};

}  // namespace App
