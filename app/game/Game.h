#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/game/GameOptions.h"
#include "engine/core/Math.h"
#include "engine/input/InputRecording.h"

namespace engine {
class Application;
class DebugOverlay;
class InputReplay;
class SdlInputBackend;
}  // namespace engine

namespace App {

class DevOverlay;
class GameWorld;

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

private:
    void OnEvent(const void* sdlEvent);
    // Hands the pointer and touch events SDL gave since the last frame to the UI.
    void DispatchPointers();
    engine::Vec2 ToWindowPixels(engine::Vec2 position, bool normalized) const;
    void SetPaused(bool paused);
    // The replay or the live devices, onto the ride's input system.
    void ConnectInput();
    void PrintBench() const;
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
    std::chrono::steady_clock::time_point _launched = std::chrono::steady_clock::now();
    bool _reportedFirstRide = false;
    bool _paused = false;
    double _pausedReplaySeconds = 0.0;  // real time a replayed ride spent with the game stopped
    std::vector<double> _cpuFrameSeconds;  // per frame, for --bench
    std::vector<double> _renderSeconds;    // the drawing part of each
    std::vector<double> _processCpuSeconds;  // at the start of each frame
    std::vector<double> _wholeFrameSeconds;  // each frame with its present, start to start
    std::vector<std::vector<double>> _passMilliseconds;     // per timed frame, per pass
    std::vector<std::vector<double>> _passCpuMilliseconds;  // the same in CPU time of all threads
};

}  // namespace App
