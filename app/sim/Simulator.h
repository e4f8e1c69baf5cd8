#pragma once

#include <deque>
#include <memory>
#include <random>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/sim/SimOptions.h"
#include "app/sim/StepTimer.h"
#include "app/session/Telemetry.h"

namespace engine {
class InputReplay;
class Runtime;
}  // namespace engine

namespace App {

class RidingSession;

// What a run measured, for the summary line.
struct SimSummary {
    long steps = 0;
    double simSeconds = 0.0;
    double wallSeconds = 0.0;
    double distance = 0.0;
    double maxSpeed = 0.0;
    double airTime = 0.0;
    double longestAir = 0.0;
    int landings = 0;
    int maxGear = 0;
    engine::Vec3 finalPosition{0.0f};
    int finalStatus = 0;
    bool nanDetected = false;
    int tricksSeen = 0;  // union of every TrickType bit set during the run
    int outOfWorld = 0;  // times the bike left the world (over its edge or through the ground)
    int fallThroughs = 0;  // of those, the times it went through the ground
    int crashes = 0;     // times the rider came off the bike
    int respawns = 0;    // respawn sequences completed (the placement at the start is none)
    std::vector<std::string> tricksLanded;  // the trick feed's entries, "Backflip + 360", in order
    int runsFinished = 0;                   // timed runs from the start gate to the finish
    int runsAbandoned = 0;                  // runs ended by a crash or a respawn
    double runSeconds = 0.0;                // the last finished run's time (s)
    std::vector<double> runSplits;          // its splits (s), adding up to its time
};

// The headless simulator: a riding scene with the real game components and input system, run
// step by step with no window and no audio device. Frames run at the options' frame clock (50 Hz,
// one frame per fixed step, by default) and the frame stages run between the fixed steps as in the
// window; the telemetry is sampled at the end of every fixed step, so a run is reproducible bit
// for bit and the same at any frame rate.
class Simulator {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitNonFinite = 3;
    static constexpr int kExitWriteFailed = 4;

    // Throws UsageError for an unreadable input file, engine errors for bad data.
    explicit Simulator(const SimOptions& options);
    ~Simulator();

    // Runs the options' seconds; writes telemetry, the summary or the bench line to `out`.
    // Returns the exit code; on a non-finite value the message names the step and the quantity.
    int Run(std::ostream& out, std::string& message);

    // Runs frames until one more physics step has run; the sample at the end of that step.
    const TelemetrySample& Step();
    const SimSummary& Summary() const { return _summary; }
    RidingSession& Session() const { return *_session; }
    engine::Runtime& GetRuntime() const { return *_runtime; }

    static std::string SummaryJson(const SimSummary& summary);

private:
    void Account(const TelemetrySample& sample);
    void CollectFeeds();
    void WatchWorldEdge();
    double NextFrameSeconds();

    SimOptions _options;
    std::unique_ptr<engine::Runtime> _runtime;
    std::unique_ptr<StepTimer> _timer;
    std::unique_ptr<RidingSession> _session;
    std::unique_ptr<engine::InputReplay> _replay;
    SimSummary _summary;
    TelemetrySample _sample;
    TelemetrySample _previous;
    std::deque<TelemetrySample> _pending;  // samples of steps that ran, not yet handed out
    std::mt19937 _frameJitter{20261224u};
    bool _wasGrounded = false;
    bool _everGrounded = false;
    bool _wasOutOfWorld = false;
    double _currentAir = 0.0;
};

}  // namespace App
