/*
 * Turns option texts into checked values and tests the paths a run will use, throwing UsageError
 * with a message that quotes the offending input. The number parsers share one pattern: convert
 * the whole text, then compare with inclusive bounds. The spawn check builds on them and takes its
 * limits from the scene, so the scene has to be settled first.
 */
#include "app/session/CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

#include "content/park/RidingScenes.h"
#include "engine/core/Format.h"

namespace App {

namespace {

// Prints limits in short form for messages: 0.5 stays "0.5", where std::to_string would give
// "0.500000".
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

double ParseNumberOption(const std::string& option, const std::string& text, double lo, double hi) {
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so a stale ERANGE would refuse a
    // good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The end pointer must reach the terminator, so "12x" is refused at the x. Empty text needs
    // its own test, because there the end pointer is already at the terminator.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || errno == ERANGE) {
        throw UsageError(option + " expects a number, got '" + text + "'");
    }
    if (value < lo || value > hi) {
        throw UsageError(option + " must be from " + Number(lo) + " to " + Number(hi) + ", got " + text);
    }
    return value;
}

long long ParseWholeOption(const std::string& option, const std::string& text, long long lo, long long hi) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || errno == ERANGE || value != std::floor(value)) {
        throw UsageError(option + " expects a whole number, got '" + text + "'");
    }
    // Compared before the cast, since converting a double that long long cannot hold is undefined.
    if (value < static_cast<double>(lo) || value > static_cast<double>(hi)) {
        throw UsageError(option + " must be from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + text);
    }
    return static_cast<long long>(value);
}

std::string ParseSceneOption(const std::string& text) {
    if (std::optional<std::string> name = Content::RidingSceneName(text)) return *name;
    // Reached only when the text did not resolve to a scene, so this parse and the next just
    // choose the message: the form was right and the number was not.
    if (Content::ParseSlopeSceneName(text)) {
        throw UsageError(engine::Format("--scene slope:DEG needs 0 <= DEG <= {0}, got {1}",
                                        Content::TestGroundSettings{}.maxSlope, text));
    }
    if (Content::ParseDropSceneName(text)) {
        throw UsageError(engine::Format("--scene drop:H needs 0 < H <= {0}, got {1}", Content::TestGroundSettings{}.maxDrop,
                                        text));
    }
    throw UsageError("--scene expects park, flat, jump, slope:DEG or drop:H, got '" + text + "'");
}

Content::SpawnPose ParseSpawnOption(const std::string& text, const std::string& scene) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(part);
    // getline yields no empty part after a final comma, so "1,2,3,4," also splits into four and
    // needs the second test. Empty text gives no parts and stops at the first, before back() is
    // called.
    if (parts.size() != 4 || text.back() == ',') throw UsageError("--spawn expects x,y,z,yawDeg, got '" + text + "'");

    // A margin below the lowest ground (a spawn is on the surface; the bike adds its ride height)
    // and room above the highest for a drop in.
    constexpr float kBelow = 10.0f, kAbove = 100.0f;
    const Content::RidingSceneBox box = Content::RidingSceneBounds(scene);
    // Only the height gets a margin: bounds of 0 to 20 in y accept -10 to 120.
    const double lo[3] = {box.min.x, box.min.y - kBelow, box.min.z};
    const double hi[3] = {box.max.x, box.max.y + kAbove, box.max.z};
    const char* axes[3] = {"x", "y", "z"};
    double values[4];
    for (int i = 0; i < 3; ++i) {
        // The full double range is passed so that a value out of bounds reaches the check below,
        // whose message names the axis and the scene.
        const double v = ParseNumberOption("--spawn", parts[static_cast<size_t>(i)], -DBL_MAX, DBL_MAX);
        if (v < lo[i] || v > hi[i]) {
            throw UsageError(engine::Format("--spawn {0} is outside the scene \"{1}\": {2} must be from {3} to {4}, got {5}",
                                            text, scene, axes[i], Number(lo[i]), Number(hi[i]), parts[static_cast<size_t>(i)]));
        }
        values[i] = v;
    }
    values[3] = ParseNumberOption("--spawn yawDeg", parts[3], -360.0, 360.0);
    Content::SpawnPose pose;
    pose.position = {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])};
    pose.yawDegrees = static_cast<float>(values[3]);
    return pose;
}

void CheckOutputFile(const std::string& option, const std::string& file) {
    if (file.empty()) throw UsageError(option + " needs a file name");
    struct stat info {};
    // Asked before the open, which creates a missing file and would hide whether it had been
    // there.
    const bool existed = ::stat(file.c_str(), &info) == 0;
    if (existed && S_ISDIR(info.st_mode)) throw UsageError(option + " '" + file + "' is a folder");
    // Opened without truncating, so an existing file keeps its contents until the run writes it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    // Because of O_NONBLOCK, a pipe that nobody reads fails here at once instead of blocking the
    // start.
    if (fd < 0) throw UsageError(option + " cannot write '" + file + "' (" + std::strerror(errno) + ")");
    ::close(fd);
    if (!existed) ::unlink(file.c_str());
}

void CheckDataFolder(const std::string& option, const std::filesystem::path& folder) {
    // With an error code, a path that cannot be examined yields false rather than a filesystem
    // exception, and so ends as a UsageError too.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw UsageError(option + " '" + folder.string() + "' is not a folder");
    }
}

}  // namespace App
