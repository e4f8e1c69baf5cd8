// The simulation does not depend on the frame rate: the frame stages run between the fixed steps
// at any rate, and the telemetry of every fixed step is the same byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/sim/Simulator.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

// The scripted ride on the jump scene: pedalling through the gears, a steering wiggle, a manual,
// a crouched approach to the kicker with the stick held (back flip and spin flags at take-off),
// the landing and riding on. Its event times fall between the steps on purpose.
const fs::path kRide = fs::path(LOAMLINE_SOURCE_DIR) / "tests/app/JumpRide.json";
constexpr double kRideSeconds = 11.0;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct FrameRateTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("loamline-fps-test-" + std::to_string(::getpid()));

    void SetUp() override {
        fs::create_directories(dir);
        engine::Log::Instance().SetEcho(false);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The telemetry of every step of the ride with the frame stages at [low, high] Hz.
    std::string Ride(double low, double high, App::SimSummary* summary = nullptr) {
        App::SimOptions o;
        o.scene = "jump";
        o.seconds = kRideSeconds;
        o.inputFile = kRide.string();
        o.dataFolder = std::string(LOAMLINE_SOURCE_DIR) + "/assets";
        o.fpsLow = low;
        o.fpsHigh = high;
        o.telemetryFile = (dir / "telemetry.csv").string();
        App::Simulator sim(o);
        std::ostringstream out;
        std::string message;
        EXPECT_EQ(sim.Run(out, message), App::Simulator::kExitOk) << message;
        if (summary) *summary = sim.Summary();
        return Slurp(o.telemetryFile);
    }
};

TEST_F(FrameRateTest, EveryFrameRateGivesTheSameStepTelemetry) {
    App::SimSummary summary;
    const std::string reference = Ride(50.0, 50.0, &summary);
    // The ride does what it is for: shifts up and down, a manual, a crouch, air and landings.
    EXPECT_GE(summary.maxGear, 3);
    EXPECT_GE(summary.landings, 1);
    EXPECT_GT(summary.longestAir, 0.5);
    EXPECT_NE(summary.tricksSeen & 1, 0) << "manual";
    EXPECT_NE(summary.tricksSeen & 16, 0) << "preload";
    EXPECT_NE(summary.tricksSeen & 64, 0) << "back flip";

    struct Rate {
        const char* name;
        double low, high;
    };
    const Rate rates[] = {{"30 Hz", 30, 30},   {"60 Hz", 60, 60},   {"90 Hz", 90, 90},
                          {"120 Hz", 120, 120}, {"144 Hz", 144, 144}, {"jittery 45-70 Hz", 45, 70}};
    for (const Rate& rate : rates) {
        const std::string telemetry = Ride(rate.low, rate.high);
        ASSERT_EQ(telemetry.size(), reference.size()) << rate.name;
        if (telemetry == reference) continue;
        // Name the first step that differs.
        std::istringstream a(reference), b(telemetry);
        std::string lineA, lineB;
        int line = 0;
        while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB) ++line;
        ADD_FAILURE() << rate.name << ": telemetry differs from 50 Hz at line " << line << "\n  50 Hz: " << lineA
                      << "\n  " << rate.name << ": " << lineB;
    }
}

// Without the telemetry's own pose solve after every step, frames several steps long (10 Hz,
// uneven ones) ride as one step a frame does: pedalling off the drop, landing on the rider, the
// ragdoll tumbling; the limbs' bodies follow the rider's pose, which a long frame solves only once.
TEST_F(FrameRateTest, FramesOfSeveralStepsRideAsOneStepAFrameDoes) {
    auto ride = [](double low, double high) {
        App::SimOptions o;
        o.scene = "drop:6";
        o.seconds = 10.0;
        o.inputFile = (fs::path(LOAMLINE_SOURCE_DIR) / "tests/app/JumpRun.json").string();
        o.dataFolder = std::string(LOAMLINE_SOURCE_DIR) + "/assets";
        o.fpsLow = low;
        o.fpsHigh = high;
        App::Simulator sim(o);
        std::ostringstream out;
        std::string message;
        EXPECT_EQ(sim.Run(out, message), App::Simulator::kExitOk) << message;
        return sim.Summary();
    };
    const App::SimSummary reference = ride(50.0, 50.0);
    ASSERT_EQ(reference.crashes, 1) << "the landing throws the rider";
    struct Rate {
        const char* name;
        double low, high;
    };
    for (const Rate& rate : {Rate{"10 Hz", 10, 10}, Rate{"144 Hz", 144, 144}, Rate{"uneven 10-144 Hz", 10, 144}}) {
        const App::SimSummary s = ride(rate.low, rate.high);
        EXPECT_EQ(s.finalPosition, reference.finalPosition) << rate.name;
        EXPECT_EQ(s.crashes, reference.crashes) << rate.name;
        EXPECT_EQ(s.distance, reference.distance) << rate.name;
    }
}

// The ride's telemetry, pinned: any change to what the simulation computes shows here. When a
// change to the simulation is meant to change the ride, regenerate the hash on purpose: run
//   build/release/app/loamline-sim --scene jump --input tests/app/JumpRide.json --seconds 11
//       --telemetry ride.csv --summary
// (one command line), check from the summary and the telemetry that the ride still shifts, does
// its manual and its jump, then put the hash this test prints on failure in place of kPinned.
TEST_F(FrameRateTest, TheJumpRideMatchesItsPinnedHash) {
    constexpr uint64_t kPinned = 0xc0a4279ae5c62925ull;
    const uint64_t hash = Fnv1a(Ride(50.0, 50.0));
    EXPECT_EQ(hash, kPinned) << "telemetry FNV-1a hash: 0x" << std::hex << hash;
}

}  // namespace
