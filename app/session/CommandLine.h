#pragma once

#include <filesystem>
#include <string>

#include "app/session/UsageError.h"
#include "content/park/SpawnPose.h"

namespace App {

// The argument checks both programs share. Each throws UsageError naming the option and the value,
// so that a command line is refused whole before anything runs.

// A finite number from lo to hi.
double ParseNumberOption(const std::string& option, const std::string& text, double lo, double hi);
// A whole number from lo to hi ("1e3" is read as 1000; "1.5" and values beyond the range are refused).
long long ParseWholeOption(const std::string& option, const std::string& text, long long lo, long long hi);

// A riding scene as both programs take it: "park" (or "Park"), "flat", "jump", "slope:DEG", "drop:H";
// the scene's own name.
std::string ParseSceneOption(const std::string& text);

// "x,y,z,yawDeg" inside the given scene's world (the scene's own name), yaw within one turn
// either way.
Content::SpawnPose ParseSpawnOption(const std::string& text, const std::string& scene);

// A file the program will write at the end of its run, checked now: its folder exists and the
// file can be created or opened for writing there. Nothing is left behind by the check.
void CheckOutputFile(const std::string& option, const std::string& file);
// A folder given for the data: it exists.
void CheckDataFolder(const std::string& option, const std::filesystem::path& folder);

}  // namespace App
