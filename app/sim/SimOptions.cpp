/*
 * Turns the simulator's command line into a SimOptions, or throws a UsageError that says what is
 * wrong with it. One pass reads the arguments in order, each option taking its value from the
 * argument after it. Rules that join several options wait until the pass is over, so the options
 * may come in any order. The output files and the data folder are checked last.
 */
#include "app/sim/SimOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstdlib>
#include <string>

namespace App {

const char* const kSimUsage =
    "usage: loamline-sim --scene park|flat|slope:DEG|jump|drop:H [--seconds S] [--input FILE | --monkey SEED] "
    "[--spawn x,y,z,yawDeg] [--telemetry FILE.csv] [--every N] [--summary] [--bench] [--prefs FILE] "
    "[--data DIR] [--fps HZ|LO-HI] [--audio-out FILE.wav] | --help";

// Rounds to the nearest step instead of cutting off, so a quotient that lands at 99.9999 through
// floating-point error still gives 100 steps, not 99.
long long SimSteps(const SimOptions& options) { return std::llround(options.seconds / kSimFixedStep); }

namespace {

// Frame rates the simulator accepts: at most one frame per tenth of a second (the loop's longest
// frame) and no more than a thousand a second.
constexpr double kMinFps = 10.0;
constexpr double kMaxFps = 1000.0;

void ParseFps(const std::string& text, SimOptions& options) {
    // The search starts at the second character so that a leading minus stays with its number:
    // "-5" is parsed whole, while "30-144" splits into 30 and 144. A single rate such as "60" sets
    // both ends to 60.
    const size_t dash = text.find('-', 1);
    const double low = ParseNumberOption("--fps", dash == std::string::npos ? text : text.substr(0, dash), kMinFps, kMaxFps);
    const double high =
        dash == std::string::npos ? low : ParseNumberOption("--fps", text.substr(dash + 1), kMinFps, kMaxFps);
    if (low > high) throw UsageError("--fps expects HZ or LO-HI with 10 <= LO <= HI <= 1000, got '" + text + "'");
    options.fpsLow = low;
    options.fpsHigh = high;
}

}  // namespace

SimOptions ParseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    bool sceneGiven = false;
    std::string spawn;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves the loop's index on to the value, so each option must call this exactly once. The
        // next argument is taken whatever it looks like: "--input --bench" names a file "--bench".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        // Returns at once, so help works without --scene, and nothing after it is read.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--scene") {
            options.scene = ParseSceneOption(value());
            sceneGiven = true;
        } else if (arg == "--seconds") {
            options.seconds = ParseNumberOption(arg, value(), 0.0, kMaxSimSeconds);
        } else if (arg == "--input") {
            options.inputFile = value();
        } else if (arg == "--monkey") {
            const std::string& text = value();
            char* end = nullptr;
            // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE
            // would refuse a good seed. Empty text and a leading minus need their own tests: the
            // first leaves end on the terminator as a full parse does, and the second is accepted
            // and wrapped, "-1" becoming the largest seed.
            errno = 0;
            const unsigned long long seed = std::strtoull(text.c_str(), &end, 10);
            if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE) {
                throw UsageError("--monkey expects a seed from 0 to 18446744073709551615, got '" + text + "'");
            }
            options.monkeySeed = seed;
        } else if (arg == "--spawn") {
            // Kept as text because parsing it needs the scene, which may be given later on the
            // line.
            spawn = value();
        } else if (arg == "--telemetry") {
            options.telemetryFile = value();
        } else if (arg == "--every") {
            // The upper limit of 1073741824 keeps the cast to int within range.
            options.every = static_cast<int>(ParseWholeOption(arg, value(), 1, 1 << 30));
        } else if (arg == "--summary") {
            options.summary = true;
        } else if (arg == "--bench") {
            options.bench = true;
        } else if (arg == "--prefs") {
            options.prefsFile = value();
        } else if (arg == "--data") {
            options.dataFolder = value();
        } else if (arg == "--fps") {
            ParseFps(value(), options);
        } else if (arg == "--audio-out") {
            options.audioOutFile = value();
        } else {
            throw UsageError("unknown argument '" + arg + "'");
        }
    }
    if (!sceneGiven) throw UsageError("--scene is required");
    if (options.monkeySeed && !options.inputFile.empty()) throw UsageError("--monkey and --input exclude each other");
    // Checks that depend on more than one option, once all are read.
    if (!spawn.empty()) options.spawn = ParseSpawnOption(spawn, options.scene);
    const long long steps = SimSteps(options);
    // With 40 steps, --every 50 is refused and --every 40 passes. The floor of 1 lets a run of
    // zero steps through with --every 1.
    if (!options.telemetryFile.empty() && options.every > std::max(steps, 1LL)) {
        throw UsageError("--every " + std::to_string(options.every) + " is more than the run's " + std::to_string(steps) +
                         " steps: the telemetry would hold no row");
    }
    if (!options.telemetryFile.empty()) CheckOutputFile("--telemetry", options.telemetryFile);
    if (!options.audioOutFile.empty()) CheckOutputFile("--audio-out", options.audioOutFile);
    if (!options.dataFolder.empty()) CheckDataFolder("--data", options.dataFolder);
    return options;
}

}  // namespace App
