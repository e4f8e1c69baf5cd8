/*
 * Plays a riding session headless for a set number of fixed physics steps and reports what
 * happened. The constructor builds the runtime, then the session on top of it, then a replay if
 * there is input to feed. A hook at the end of each physics step queues a sample; Step runs frames
 * until the queue holds one, hands it out and folds it into the summary. Run repeats that, writing
 * telemetry rows, bench timings and the summary as JSON. The session and the replay depend on the
 * runtime, so they are taken down before it.
 */
#include "app/sim/Simulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/session/KeptRides.h"
#include "app/session/RidingSession.h"
#include "app/sim/Monkey.h"
#include "engine/anim/Animator.h"
#include "engine/core/DataFile.h"
#include "engine/core/Errors.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplay.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "game/runs/TimedRuns.h"
#include "game/tricks/TrickFeed.h"
#include "game/vehicle/TrickType.h"
#include "game/vehicle/WStatus.h"

namespace App {

namespace {

// The runtime steps by this same value that Account adds for each airborne step, so air time is
// simulated time and owes nothing to the frame rate.
constexpr double kFixedStep = kSimFixedStep;
constexpr double kDefaultFps = 50.0;

// Indexed by bit number in tricksSeen, so order and length must match the bits and the loop in
// SummaryJson. A mask of 5 has bits 0 and 2 set and prints MANUAL and TRANSITION.
const char* const kTrickNames[] = {"MANUAL", "STOPPIE", "TRANSITION", "FAKIE", "PRELOAD",
                                   "WHIP", "BACKFLIP", "FRONTFLIP", "LEFTSPIN", "RIGHTSPIN"};

bool Grounded(int status) { return Scripts::Vehicle::IsGrounded(static_cast<Scripts::Vehicle::WStatus>(status)); }

// Nearest-rank percentile, always one of the measured values and not an interpolation. Ten values
// at p = 0.99 give ceil(9.9) = 10, so index 9, the largest. The list is taken by value because
// sorting would otherwise reorder the caller's timings.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// An empty list gives 0 instead of 0/0, so a bench group without steps still prints a number.
double Mean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

// As early as the program can tell the time: static initialisation, before main.
const std::chrono::steady_clock::time_point s_launch = std::chrono::steady_clock::now();

}  // namespace

Simulator::Simulator(const SimOptions& options) : _options(options) {
    if (!options.prefsFile.empty()) engine::PreferenceStore::OpenInstance(options.prefsFile);

    // Stays empty unless an input file or a monkey seed fills it; with neither, no replay is made.
    engine::InputRecording recording;
    std::optional<Scripts::Replay::RideFile> kept;
    if (!options.inputFile.empty()) {
        try {
            const std::string name = std::filesystem::path(options.inputFile).filename().string();
            const std::string text = engine::ReadDataFile(options.inputFile, options.inputFile, "the input recording");
            // The text itself decides the format, not the file extension: with the header it is a
            // kept ride, without it a bare input recording that brings no pose or settings.
            if (Scripts::Replay::RideFile::HasHeader(text)) {
                // A kept ride: its own start pose and riding settings, on this build's simulation.
                kept = Scripts::Replay::RideFile::Parse(text, name);
                CheckPlayable(*kept, name);
                // A start pose and inputs only mean something on the ground they were ridden on,
                // so another scene is refused rather than played.
                if (kept->header.scene != options.scene) {
                    throw UsageError(name + " was ridden on \"" + kept->header.scene + "\", not on \"" + options.scene + "\"");
                }
                // A spawn given in the options wins over the ride's own. The ride's pose goes into
                // the _options copy, since the parameter is const, and the session must therefore
                // take its spawn from _options.
                if (!options.spawn) {
                    Content::SpawnPose spawn;
                    spawn.position = kept->header.startPosition;
                    spawn.yawDegrees = kept->header.startYawDegrees;
                    spawn.groundNormal = kept->header.startGroundNormal;
                    _options.spawn = spawn;
                }
                // Only the recording is moved out; the header stays intact because its preferences
                // are applied once the session exists.
                recording = std::move(kept->recording);
            } else {
                recording = engine::InputRecording::Parse(text, name);
            }
        } catch (const engine::Error& e) {
            throw UsageError(e.what());
        }
    }

    engine::TerrainCollider::SetCacheFolder(engine::DataFolder::UserCacheFolder());
    // Created before the timer and the session, which both take a reference to it.
    _runtime = std::make_unique<engine::Runtime>(kFixedStep);
    RidingSessionOptions session;
    session.scene = options.scene;
    session.spawn = _options.spawn;
    session.dataFolder = engine::DataFolder::Resolve(options.dataFolder);
    session.inputOnGameTime = true;
    if (!options.audioOutFile.empty()) session.audio = engine::AudioOutput::Offline;
    // The runtime's hooks hold pointers into the timer's fields, so it has to stay at one address
    // for as long as frames run.
    if (options.bench) _timer = std::make_unique<StepTimer>(*_runtime);
    _session = std::make_unique<RidingSession>(*_runtime, session);
    // Nothing draws the rider here: the frames skip its pose (the crash check solves it at each
    // step for the limbs, the telemetry for its readings).
    if (engine::SceneObject* rider = _session->BikeObject().FindChild("Rider")) {
        if (auto* animator = rider->GetComponent<engine::Animator>()) animator->SetFramePoses(false);
    }
    if (kept) ApplyRidingPreferences(*_session, kept->header.preferences);
    const RiderReadings rider = options.telemetryFile.empty() ? RiderReadings::Skip : RiderReadings::Solve;
    // Samples are queued because frames and steps need not pair up. At 20 fps a frame lasts 0.05
    // s, two and a half steps, so one frame can leave several samples; at 100 fps some frames
    // leave none. The world edge is watched here and not in Step, so that it is checked as each
    // step ends and not when its sample is handed out.
    _runtime->Attach(engine::stages::kStepEnd, [this, rider] {
        _pending.push_back(SampleBike(*_session, _runtime->GetTime().StepTime(), rider));
        WatchWorldEdge();
    });

    if (options.monkeySeed) recording = MonkeyRide(*options.monkeySeed, options.seconds);
    if (!options.inputFile.empty() || options.monkeySeed) {
        const std::string source =
            options.monkeySeed ? "monkey ride " + std::to_string(*options.monkeySeed) : options.inputFile;
        _replay = std::make_unique<engine::InputReplay>(std::move(recording), source);
        try {
            // Starts at time zero, before any frame has run, so the recording and the ride begin
            // together.
            _replay->Start(_session->Input(), 0.0);
        } catch (const engine::Error& e) {
            throw UsageError(e.what());
        }
    }
}

Simulator::~Simulator() {
    engine::PreferenceStore::Instance().Flush();
    // The replay feeds the input system; stop it before the runtime takes the system down.
    _replay.reset();
    // The session was built on a reference to the runtime, so it must go first.
    _session.reset();
    _runtime.reset();
}

// Equal bounds mean a steady clock. Otherwise each call draws a new rate, uniform in frames per
// second and not in duration: between 30 and 60, u = 0.5 gives 45 fps, a frame of about 0.022 s.
double Simulator::NextFrameSeconds() {
    if (_options.fpsLow == _options.fpsHigh) {
        // The default rate runs frames of exactly one fixed step.
        return _options.fpsLow == kDefaultFps ? kFixedStep : 1.0 / _options.fpsLow;
    }
    // The generator yields 32-bit integers and the divisor is 2^32, so u never reaches 1. Its seed
    // is a constant, so each simulator draws the same sequence.
    const double u = static_cast<double>(_frameJitter()) / 4294967296.0;  // [0, 1)
    return 1.0 / (_options.fpsLow + u * (_options.fpsHigh - _options.fpsLow));
}

// Hands out one sample per call, oldest first, so a call may run no frame at all while earlier
// steps are still queued. The returned reference is to _sample, which the next call overwrites.
const TelemetrySample& Simulator::Step() {
    while (_pending.empty()) _runtime->Frame(NextFrameSeconds());
    // Kept before the overwrite, because Account measures distance from the previous sample.
    _previous = _sample;
    _sample = _pending.front();
    _pending.pop_front();
    Account(_sample);
    return _sample;
}

// After every physics step; each exit counts once (the session respawns the bike at the start).
void Simulator::WatchWorldEdge() {
    const bool out = _session->BikeOutOfWorld();
    // Counts the change from inside to outside, so thirty steps spent outside add one. The ground
    // test is made only at that first step, which keeps fallThroughs from exceeding outOfWorld.
    if (out && !_wasOutOfWorld) {
        ++_summary.outOfWorld;
        if (_session->BikeUnderGround()) ++_summary.fallThroughs;
    }
    _wasOutOfWorld = out;
}

void Simulator::Account(const TelemetrySample& s) {
    SimSummary& m = _summary;
    ++m.steps;
    m.simSeconds = s.t;
    // The first sample has no predecessor, only a default-made _previous, so distance starts with
    // the second step.
    if (m.steps > 1) m.distance += engine::Distance(s.position, _previous.position);
    m.maxSpeed = std::max(m.maxSpeed, static_cast<double>(s.speed));
    m.maxGear = std::max(m.maxGear, s.gear);
    m.finalPosition = s.position;
    m.finalStatus = s.status;
    m.tricksSeen |= s.tricks;
    // Crashes and respawns are copied, not added, because the sample carries them as running
    // totals.
    m.crashes = s.crashes;
    m.respawns = s.respawns;

    bool grounded = Grounded(s.status);
    // Nothing counts as flight until the wheels have touched once, which leaves out the drop at
    // spawn. From then on 25 airborne steps add 0.5 s; _currentAir restarts at each contact while
    // longestAir keeps the best.
    if (!grounded && _everGrounded) {
        m.airTime += kFixedStep;
        _currentAir += kFixedStep;
        m.longestAir = std::max(m.longestAir, _currentAir);
    }
    // The first contact after the drop at spawn is not a landing; every touch-down after a flight is.
    if (grounded && !_wasGrounded && _everGrounded) ++m.landings;
    if (grounded) {
        _currentAir = 0.0;
        _everGrounded = true;
    }
    // Has to come after the landing test, which compares this step with the one before.
    _wasGrounded = grounded;
}

void Simulator::CollectFeeds() {
    SimSummary& m = _summary;
    // Rebuilt from the session's whole list each time, so collecting again repeats no entry.
    m.tricksLanded.clear();
    for (const Scripts::Tricks::LandedTricks& landed : _session->Tricks().Landed()) m.tricksLanded.push_back(landed.Text());
    // Without timed runs the pointer is null and the run fields keep their zeros.
    if (const Scripts::Runs::TimedRuns* runs = _session->Runs()) {
        m.runsFinished = runs->Finished();
        m.runsAbandoned = runs->Abandoned();
        m.runSplits.clear();
        if (runs->Finished() > 0) {
            // The last finished run's gates stay until the next start.
            const double step = runs->FixedStep();
            if (runs->State() == Scripts::Runs::RunState::Finished) {
                // Run times are kept as step counts and turned into seconds here: 1500 steps of
                // 0.02 s make 30 s.
                m.runSeconds = static_cast<double>(runs->RunSteps()) * step;
                for (int64_t s : runs->SegmentSteps()) m.runSplits.push_back(static_cast<double>(s) * step);
            }
        }
    }
}

// Fills the message only when it returns a failure code. Simulation stops at the first non-finite
// value, while write failures are found after the last step.
int Simulator::Run(std::ostream& out, std::string& message) {
    std::ofstream telemetry;
    if (!_options.telemetryFile.empty()) {
        // Binary mode keeps line ends the same on all platforms, and an older file of that name is
        // emptied.
        telemetry.open(_options.telemetryFile, std::ios::binary | std::ios::trunc);
        if (!telemetry) {
            message = "cannot write the telemetry file '" + _options.telemetryFile + "'";
            return kExitUsage;
        }
        WriteTelemetryHeader(telemetry);
    }

    const long steps = static_cast<long>(SimSteps(_options));
    // Steps are timed by what the bike was doing when they began: riding on the ground, riding in
    // the air, or off the rider (a ragdoll, its rest and the respawn's fades), which costs far more
    // and would otherwise hide in the riding figures. The step a crash begins in is a crashed one:
    // it builds the ragdoll, and is no riding step.
    std::vector<double> grounded, airborne, crashed;
    StepTimer::Split groundedSplit, airborneSplit, crashedSplit;
    if (_options.bench) {
        // Either list could receive nearly every step, so both get full room.
        grounded.reserve(static_cast<size_t>(steps));
        airborne.reserve(static_cast<size_t>(steps));
    }
    auto wallStart = std::chrono::steady_clock::now();
    double startupSeconds = 0.0;
    for (long i = 1; i <= steps; ++i) {
        // Read before Step, while _sample still describes the end of the previous step; s refers
        // to that same object, so afterwards the old state is gone.
        const bool wasGrounded = Grounded(_sample.status);
        const bool wasCrashed = _sample.crashed;
        auto before = std::chrono::steady_clock::now();
        const TelemetrySample& s = Step();
        if (i == 1) startupSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s_launch).count();
        if (_options.bench) {
            double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count();
            const bool offTheBike = wasCrashed || s.crashed;
            (offTheBike ? crashed : wasGrounded ? grounded : airborne).push_back(us);
            StepTimer::Split split = _timer->Last();
            // Chosen by the same test as the list above, so that each sum can be divided by its
            // own list's length.
            StepTimer::Split& sum = offTheBike ? crashedSplit : wasGrounded ? groundedSplit : airborneSplit;
            sum.bike += split.bike;
            sum.wheels += split.wheels;
            sum.world += split.world;
        }
        // Tested before the row is written, so the telemetry ends with the last finite sample due.
        // Rows already buffered are flushed, and the summary is still printed if asked for.
        if (auto bad = FirstNonFinite(s)) {
            _summary.nanDetected = true;
            message = "step " + std::to_string(i) + ": " + *bad + " is not finite";
            if (telemetry.is_open()) telemetry.flush();
            CollectFeeds();
            if (_options.summary) out << SummaryJson(_summary) << "\n";
            return kExitNonFinite;
        }
        // Steps count from 1, so every = 5 writes steps 5, 10, 15 and not the first. The value
        // must not be 0.
        if (telemetry.is_open() && i % _options.every == 0) WriteTelemetryRow(telemetry, s);
    }
    _summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    if (_options.bench) {
        auto part = [](const std::vector<double>& steps, const StepTimer::Split& sum) {
            // An empty group divides its zero sums by 1 and prints zeros.
            double n = steps.empty() ? 1.0 : static_cast<double>(steps.size());
            std::ostringstream o;
            o << "{\"steps\": " << steps.size() << ", \"mean_us\": " << Mean(steps)
              << ", \"p99_us\": " << Percentile(steps, 0.99) << ", \"bike_loop_us\": " << sum.bike / n
              << ", \"wheels_us\": " << sum.wheels / n << ", \"physics_world_us\": " << sum.world / n << "}";
            return o.str();
        };
        out << "{\"scene\": \"" << _options.scene << "\", \"startup_to_first_step_s\": " << startupSeconds
            << ", \"grounded\": " << part(grounded, groundedSplit)
            << ", \"airborne\": " << part(airborne, airborneSplit)
            << ", \"crashed\": " << part(crashed, crashedSplit) << "}\n";
    }
    CollectFeeds();
    if (_options.summary) out << SummaryJson(_summary) << "\n";
    // A full disk shows only when the buffered rows are written out.
    if (telemetry.is_open()) telemetry.close();
    // A stream that was never opened does not report failure, so without telemetry only the output
    // is tested. When the telemetry failed, its message is the one given.
    if (telemetry.fail() || !out.flush()) {
        message = telemetry.fail() ? "writing the telemetry file '" + _options.telemetryFile + "' failed"
                                   : "writing the output failed";
        return kExitWriteFailed;
    }
    if (!_options.audioOutFile.empty()) {
        try {
            _session->WriteCapturedSound(_options.audioOutFile);
        } catch (const engine::Error& e) {
            message = e.what();
            return kExitWriteFailed;
        }
    }
    return kExitOk;
}

std::string Simulator::SummaryJson(const SimSummary& m) {
    std::ostringstream o;
    // Nine significant digits are enough for a float, such as the final position, to read back
    // exactly.
    o.precision(9);
    o << "{\"steps\": " << m.steps << ", \"sim_seconds\": " << m.simSeconds << ", \"wall_seconds\": " << m.wallSeconds
      << ", \"realtime_factor\": " << (m.wallSeconds > 0.0 ? m.simSeconds / m.wallSeconds : 0.0)
      << ", \"distance_m\": " << m.distance << ", \"max_speed_ms\": " << m.maxSpeed << ", \"air_time_s\": " << m.airTime
      << ", \"longest_air_s\": " << m.longestAir << ", \"landings\": " << m.landings << ", \"max_gear\": " << m.maxGear
      << ", \"final_position\": [" << m.finalPosition.x << ", " << m.finalPosition.y << ", " << m.finalPosition.z
      << "], \"final_status\": " << m.finalStatus << ", \"nan_detected\": " << (m.nanDetected ? "true" : "false")
      << ", \"out_of_world\": " << m.outOfWorld << ", \"fall_throughs\": " << m.fallThroughs
      << ", \"crashes\": " << m.crashes << ", \"respawns\": " << m.respawns << ", \"tricks_seen\": [";
    bool first = true;
    for (int bit = 0; bit < 10; ++bit) {
        if (m.tricksSeen & (1 << bit)) {
            o << (first ? "" : ", ") << "\"" << kTrickNames[bit] << "\"";
            first = false;
        }
    }
    o << "], \"tricks_landed\": [";
    for (size_t i = 0; i < m.tricksLanded.size(); ++i) o << (i ? ", " : "") << "\"" << m.tricksLanded[i] << "\"";
    o << "], \"runs_finished\": " << m.runsFinished << ", \"runs_abandoned\": " << m.runsAbandoned
      << ", \"run_time_s\": " << m.runSeconds << ", \"run_splits_s\": [";
    for (size_t i = 0; i < m.runSplits.size(); ++i) o << (i ? ", " : "") << m.runSplits[i];
    o << "]}";
    return o.str();
}

}  // namespace App
