/*
 * Runs the simulator from start to end on ride files and checks what comes out: telemetry, sound,
 * summary and errors. A test writes a ride into its own folder or takes one from the source tree,
 * puts it in the options, builds a Simulator and calls Run, then reads the files or Summary().
 * Several tests repeat a ride and ask for exactly equal results, so anything that depends on real
 * time or is left over from an earlier run shows as a difference.
 */
#include "app/sim/Simulator.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimOptionsFor.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder for its rides and outputs, made in SetUp and deleted with its contents
// in TearDown. The process id in the name keeps test programs running side by side apart.
struct SimulatorTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("loamline-sim-test-" + std::to_string(::getpid()));

    void SetUp() override {
        fs::create_directories(dir);
        engine::Log::Instance().SetEcho(false);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary, closed at the end of its statement, so the file is complete when
    // the path is returned.
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }

    App::SimOptions Options(const std::string& scene, double seconds) { return SimOptionsFor(scene, seconds); }

    // Binary mode keeps the bytes as they are, with no line ends translated. A file that cannot be
    // opened gives an empty string.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SimulatorTest, SameArgumentsGiveByteIdenticalTelemetry) {
    fs::path ride = Write("ride.json",
                          R"({"events": [{"t": 0.2, "control": "<Keyboard>/upArrow", "value": 1},
                                         {"t": 1.5, "control": "<Keyboard>/rightArrow", "value": 1},
                                         {"t": 2.5, "control": "<Keyboard>/rightArrow", "value": 0}]})");
    std::string files[2];
    // Both runs share one process, so state that the first leaves behind would show in the
    // second's file.
    for (int run = 0; run < 2; ++run) {
        App::SimOptions o = Options("flat", 3.0);
        o.inputFile = ride.string();
        o.telemetryFile = (dir / ("t" + std::to_string(run) + ".csv")).string();
        App::Simulator sim(o);
        std::ostringstream out;
        std::string message;
        ASSERT_EQ(sim.Run(out, message), App::Simulator::kExitOk) << message;
        // The simulator is still alive here, so Run itself has to finish the file before it
        // returns.
        files[run] = Slurp(o.telemetryFile);
    }
    // Two empty files would be equal as well; the checks on the header and the rows below rule
    // that out.
    EXPECT_EQ(files[0], files[1]);
    std::istringstream lines(files[0]);
    std::string header, first;
    std::getline(lines, header);
    // The 24 characters end on the first letter of the column after speed.
    EXPECT_EQ(header.substr(0, 24), "t,x,y,z,vx,vy,vz,speed,y");
    EXPECT_NE(header.find(",front_surface,rear_surface"), std::string::npos);
    // Starts at 1 for the header, already read above. A step is 0.02 s, so 3 s give 150 rows more.
    size_t rows = 1;
    while (std::getline(lines, first)) ++rows;
    EXPECT_EQ(rows, 1u + 150u);  // header + one row per step
}

// The spawn actions from a ride file: a marker set while riding, the respawn to it, then the
// respawn to the start; the fade shows in the telemetry's last column and the summary counts both.
TEST_F(SimulatorTest, ARideFileSetsTheMarkerAndRespawnsToItAndToTheStart) {
    fs::path ride = Write("spawn.json",
                          R"({"events": [{"t": 0.2, "control": "<Keyboard>/upArrow", "value": 1},
                                         {"t": 3.0, "control": "<Keyboard>/9", "value": 1},
                                         {"t": 3.1, "control": "<Keyboard>/9", "value": 0},
                                         {"t": 4.0, "control": "<Keyboard>/upArrow", "value": 0},
                                         {"t": 5.0, "control": "<Keyboard>/8", "value": 1},
                                         {"t": 5.1, "control": "<Keyboard>/8", "value": 0},
                                         {"t": 7.0, "control": "<Keyboard>/7", "value": 1},
                                         {"t": 7.1, "control": "<Keyboard>/7", "value": 0}]})");
    App::SimOptions o = Options("flat", 9.0);
    o.inputFile = ride.string();
    o.telemetryFile = (dir / "spawn.csv").string();
    o.summary = true;
    App::Simulator sim(o);
    std::ostringstream out;
    std::string message;
    ASSERT_EQ(sim.Run(out, message), App::Simulator::kExitOk) << message;
    // Three spawn keys are pressed but only two count: setting the marker at 3 s is not a respawn.
    EXPECT_NE(out.str().find("\"respawns\": 2"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"crashes\": 0"), std::string::npos);
    // The bike has ridden away along z, so a value near 0 shows that the last respawn went to the
    // start and not to the marker.
    EXPECT_LT(std::fabs(sim.Summary().finalPosition.z), 0.5f) << "back at the start";
    const std::string csv = Slurp(o.telemetryFile);
    EXPECT_NE(csv.find(",crashed,fade\n"), std::string::npos);
    // The last two columns of one row: not crashed, and the fade at its full 1.
    EXPECT_NE(csv.find(",0,1.0000\n"), std::string::npos) << "the screen went black";
    // The marker went into the process's store: the next test starts without one.
    for (const char* key : {"MarkerRespawnPosition", "MarkerRespawnRotation"}) {
        // Each axis is stored under a key of its own, such as MarkerRespawnPosition.x, so the keys
        // are deleted one by one.
        for (const char* axis : {".x", ".y", ".z", ".w"}) engine::PreferenceStore::Instance().DeleteKey(std::string(key) + axis);
    }
}

TEST_F(SimulatorTest, TheSoundOfARideIsTheSameSamplesEveryTime) {
    fs::path ride = Write("ride.json", R"({"events": [{"t": 0.2, "control": "<Keyboard>/upArrow", "value": 1}]})");
    std::string files[2];
    for (int run = 0; run < 2; ++run) {
        App::SimOptions o = Options("flat", 2.0);
        o.inputFile = ride.string();
        o.audioOutFile = (dir / ("ride" + std::to_string(run) + ".wav")).string();
        App::Simulator sim(o);
        std::ostringstream out;
        std::string message;
        ASSERT_EQ(sim.Run(out, message), App::Simulator::kExitOk) << message;
        files[run] = Slurp(o.audioOutFile);
    }
    // The whole files are compared, headers included. At 4 bytes a sample, the sound is 768000
    // bytes after the 46 of the header, 768046 in all.
    EXPECT_EQ(files[0], files[1]);
    // A float WAV header, then two seconds of stereo at 48 kHz.
    EXPECT_EQ(files[0].size(), 46u + 2u * 48000u * 2u * 4u);
    EXPECT_EQ(files[0].substr(0, 4), "RIFF");
}

TEST_F(SimulatorTest, AnEventAtTimeZeroReachesTheBike) {
    // The bike's input provider subscribes when it starts; the first frame's events must not be
    // delivered before that.
    App::SimOptions o = Options("flat", 2.0);
    o.inputFile = Write("t0.json", R"({"events": [{"t": 0, "control": "<Keyboard>/upArrow", "value": 1}]})").string();
    App::Simulator sim(o);
    std::ostringstream out;
    std::string message;
    ASSERT_EQ(sim.Run(out, message), App::Simulator::kExitOk) << message;
    // The file holds this one press and no other, so if it were lost the bike would have nothing
    // to drive it over 2 m.
    EXPECT_GT(sim.Summary().distance, 2.0);
}

TEST_F(SimulatorTest, SummaryIsOneJsonLineWithEveryField) {
    App::SimOptions o = Options("flat", 1.0);
    o.summary = true;
    App::Simulator sim(o);
    std::ostringstream out;
    std::string message;
    ASSERT_EQ(sim.Run(out, message), App::Simulator::kExitOk);
    std::string line = out.str();
    for (const char* key : {"steps", "sim_seconds", "wall_seconds", "realtime_factor", "distance_m", "max_speed_ms",
                            "air_time_s", "longest_air_s", "landings", "max_gear", "final_position", "final_status",
                            "nan_detected", "out_of_world", "fall_throughs", "tricks_seen", "tricks_landed",
                            "runs_finished", "runs_abandoned", "run_time_s", "run_splits_s"}) {
        // Searched with its quotes, so a key that is only part of a longer name does not count.
        EXPECT_NE(line.find(std::string("\"") + key + "\""), std::string::npos) << key;
    }
    // One second at 0.02 s a step.
    EXPECT_EQ(sim.Summary().steps, 50);
    EXPECT_EQ(sim.Summary().finalStatus, 3);  // standing on both wheels
}

// The jump ride lands a manual, then a back flip with a spin; the plain pedal down the jump ground
// runs its course from the start gate to the finish.
TEST_F(SimulatorTest, TheSummaryNamesTheLandedTricksAndTheRunsTimeAndSplits) {
    App::SimOptions tricks = Options("jump", 12.0);
    tricks.inputFile = std::string(LOAMLINE_SOURCE_DIR) + "/tests/app/JumpRide.json";
    App::Simulator ride(tricks);
    std::ostringstream out;
    std::string message;
    ASSERT_EQ(ride.Run(out, message), App::Simulator::kExitOk) << message;
    // Asserted, because the two names are read by index next.
    ASSERT_EQ(ride.Summary().tricksLanded.size(), 2u);
    // Finding the text at position 0 tests for a prefix; what follows the word in the trick's name
    // is left open.
    EXPECT_EQ(ride.Summary().tricksLanded[0].rfind("Manual ", 0), 0u) << ride.Summary().tricksLanded[0];
    EXPECT_EQ(ride.Summary().tricksLanded[1], "Backflip + 360");

    App::SimOptions run = Options("jump", 12.0);
    run.inputFile = std::string(LOAMLINE_SOURCE_DIR) + "/tests/app/JumpRun.json";
    run.summary = true;
    App::Simulator timed(run);
    std::ostringstream line;
    ASSERT_EQ(timed.Run(line, message), App::Simulator::kExitOk) << message;
    const App::SimSummary& m = timed.Summary();
    EXPECT_EQ(m.runsFinished, 1);
    EXPECT_EQ(m.runsAbandoned, 0);
    ASSERT_EQ(m.runSplits.size(), 3u);
    // The splits are the times of the single sections and not running totals, so they add up to
    // the run's time. The tolerance only covers rounding in the sum.
    EXPECT_NEAR(m.runSplits[0] + m.runSplits[1] + m.runSplits[2], m.runSeconds, 1e-9);
    EXPECT_NE(line.str().find("\"run_splits_s\": ["), std::string::npos);
}

// Run times count physics steps: the frame clock never changes them.
TEST_F(SimulatorTest, ARunsTimeAndSplitsAreTheSameAtEveryFrameRate) {
    std::vector<double> reference;
    // The pairs put the frames out of step with the physics in different ways. At 50 Hz a frame
    // holds one step of 0.02 s; at 30 Hz it holds one or two; at 144 Hz many frames hold none; the
    // last pair varies between five steps in a frame and one step in twenty frames.
    for (auto [low, high] : {std::pair{50.0, 50.0}, std::pair{30.0, 30.0}, std::pair{144.0, 144.0}, std::pair{10.0, 1000.0}}) {
        App::SimOptions o = Options("jump", 12.0);
        o.inputFile = std::string(LOAMLINE_SOURCE_DIR) + "/tests/app/JumpRun.json";
        o.fpsLow = low;
        o.fpsHigh = high;
        App::Simulator sim(o);
        std::ostringstream out;
        std::string message;
        ASSERT_EQ(sim.Run(out, message), App::Simulator::kExitOk) << message;
        std::vector<double> times = sim.Summary().runSplits;
        times.push_back(sim.Summary().runSeconds);
        // The first pair sets the reference and is compared with itself; the others must match it
        // exactly, with no tolerance, because the times are counted in steps.
        if (reference.empty()) reference = times;
        EXPECT_EQ(times, reference) << low << "-" << high << " Hz";
    }
    // Three splits and the total. This also fails if no run was finished and the lists compared
    // were short.
    EXPECT_EQ(reference.size(), 4u);
}

TEST_F(SimulatorTest, AnUnreadableOrMalformedRideIsAUsageError) {
    App::SimOptions missing = Options("flat", 1.0);
    missing.inputFile = (dir / "absent.json").string();
    // The ride is read in the constructor, so the error comes before Run is called.
    EXPECT_THROW(App::Simulator sim(missing), App::UsageError);

    App::SimOptions bad = Options("flat", 1.0);
    bad.inputFile = Write("bad.json", R"({"events": [{"t": 0, "control": "<Keyboard>/upArrow", "value": 1},
                                                    {"t": 1, "control": "<Keyboard>/noSuchKey", "value": 1}]})")
                        .string();
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too. The unknown
    // control is in the second event, index 1 counting from 0, and the text must contain that
    // number.
    try {
        App::Simulator sim(bad);
        ADD_FAILURE() << "accepted a ride with an unknown control";
    } catch (const App::UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("1"), std::string::npos) << e.what();
    }
}

}  // namespace
