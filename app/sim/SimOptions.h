#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/session/CommandLine.h"
#include "content/park/SpawnPose.h"

namespace App {

struct SimOptions {
    std::string scene = "Park";  // the riding scene's own name ("Park", "flat", "jump", "slope:DEG")
    double seconds = 10.0;
    std::string inputFile;
    std::optional<uint64_t> monkeySeed;  // a random ride from this seed instead of an input file
    std::optional<Content::SpawnPose> spawn;
    std::string telemetryFile;
    int every = 1;
    bool summary = false;
    bool bench = false;
    std::string prefsFile;
    std::string dataFolder;
    bool help = false;  // --help: print the usage and exit 0
    // The frame clock the frame stages run on between the fixed steps: a steady rate, or a
    // seeded jittery one drawn uniformly from [fpsLow, fpsHigh] each frame.
    double fpsLow = 50.0;
    double fpsHigh = 50.0;
    std::string audioOutFile;  // the ride's sound as a WAV file
};

// The longest run the simulator takes (s): a day of riding, far beyond any soak.
constexpr double kMaxSimSeconds = 86400.0;
// The fixed physics step (s).
constexpr double kSimFixedStep = 0.02;

// The number of steps the options' seconds make.
long long SimSteps(const SimOptions& options);

// Reads `loamline-sim --scene park|flat|slope:DEG|jump [--seconds S] [--input FILE | --monkey SEED]
// [--spawn x,y,z,yawDeg] [--telemetry FILE.csv] [--every N] [--summary] [--bench] [--prefs FILE]
// [--data DIR] [--fps HZ|LO-HI] [--audio-out FILE.wav]` or `--help`. Every value is checked for range
// here; throws UsageError naming the offending argument.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

extern const char* const kSimUsage;

}  // namespace App
