#include "app/sim/SimOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace App {

const char* const kSimUsage =
    "usage: loamline-sim --scene park|flat|slope:DEG|jump [--seconds S] [--input FILE | --monkey SEED] "
    "[--spawn x,y,z,yawDeg] [--telemetry FILE.csv] [--every N] [--summary] [--bench] [--prefs FILE] "
    "[--data DIR] [--fps HZ|LO-HI]";

namespace {

double ParseNumber(const std::string& text, const std::string& option) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) {
        throw UsageError(option + " expects a number, got '" + text + "'");
    }
    return value;
}

std::string SceneName(const std::string& arg) {
    if (arg == "park" || arg == "Park") return "Park";
    if (arg == "flat" || arg == "jump") return arg;
    if (arg.rfind("slope:", 0) == 0) {
        double degrees = ParseNumber(arg.substr(6), "--scene slope:DEG");
        if (degrees < 0.0 || degrees >= 90.0) throw UsageError("--scene slope:DEG needs 0 <= DEG < 90, got " + arg);
        return arg;
    }
    throw UsageError("--scene expects park, flat, slope:DEG or jump, got '" + arg + "'");
}

Content::SpawnPose ParseSpawn(const std::string& text) {
    std::vector<double> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(ParseNumber(part, "--spawn"));
    if (parts.size() != 4) throw UsageError("--spawn expects x,y,z,yawDeg, got '" + text + "'");
    Content::SpawnPose pose;
    pose.position = {static_cast<float>(parts[0]), static_cast<float>(parts[1]), static_cast<float>(parts[2])};
    pose.yawDegrees = static_cast<float>(parts[3]);
    return pose;
}

// Frame rates the simulator accepts: at most one frame per tenth of a second (the loop's longest
// frame) and no more than a thousand a second.
constexpr double kMinFps = 10.0;
constexpr double kMaxFps = 1000.0;

void ParseFps(const std::string& text, SimOptions& options) {
    const size_t dash = text.find('-', 1);
    const double low = ParseNumber(dash == std::string::npos ? text : text.substr(0, dash), "--fps");
    const double high = dash == std::string::npos ? low : ParseNumber(text.substr(dash + 1), "--fps");
    if (low < kMinFps || high > kMaxFps || low > high) {
        throw UsageError("--fps expects HZ or LO-HI with 10 <= LO <= HI <= 1000, got '" + text + "'");
    }
    options.fpsLow = low;
    options.fpsHigh = high;
}

}  // namespace

SimOptions ParseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    bool sceneGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--scene") {
            options.scene = SceneName(value());
            sceneGiven = true;
        } else if (arg == "--seconds") {
            options.seconds = ParseNumber(value(), arg);
            if (options.seconds < 0.0) throw UsageError("--seconds must not be negative");
        } else if (arg == "--input") {
            options.inputFile = value();
        } else if (arg == "--monkey") {
            const std::string& text = value();
            char* end = nullptr;
            errno = 0;
            const unsigned long long seed = std::strtoull(text.c_str(), &end, 10);
            if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE) {
                throw UsageError("--monkey expects a seed from 0 to 18446744073709551615, got '" + text + "'");
            }
            options.monkeySeed = seed;
        } else if (arg == "--spawn") {
            options.spawn = ParseSpawn(value());
        } else if (arg == "--telemetry") {
            options.telemetryFile = value();
        } else if (arg == "--every") {
            double every = ParseNumber(value(), arg);
            if (every < 1.0 || every != std::floor(every)) throw UsageError("--every expects a whole number >= 1");
            options.every = static_cast<int>(every);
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
        } else {
            throw UsageError("unknown argument '" + arg + "'");
        }
    }
    if (!sceneGiven) throw UsageError("--scene is required");
    if (options.monkeySeed && !options.inputFile.empty()) throw UsageError("--monkey and --input exclude each other");
    return options;
}

}  // namespace App
