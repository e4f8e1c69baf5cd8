#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/session/UsageError.h"
#include "content/park/SpawnPose.h"

namespace App {

struct SimOptions {
    std::string scene = "Park";  // the riding scene's own name ("Park", "flat", "jump", "slope:DEG")
    double seconds = 10.0;
    std::string inputFile;
    std::optional<Content::SpawnPose> spawn;
    std::string telemetryFile;
    int every = 1;
    bool summary = false;
    bool bench = false;
    std::string prefsFile;
    std::string dataFolder;
};

// Reads `loamline-sim --scene park|flat|slope:DEG|jump [--seconds S] [--input FILE]
// [--spawn x,y,z,yawDeg] [--telemetry FILE.csv] [--every N] [--summary] [--bench] [--prefs FILE]
// [--data DIR]`. Throws UsageError naming the offending argument.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

extern const char* const kSimUsage;

}  // namespace App
