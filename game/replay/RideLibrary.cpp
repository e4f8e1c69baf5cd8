/*
 * Names, lists, prunes and promotes the ride files of one folder. The state lives in the file
 * names: the prefix tells an ordinary ride from a personal best, and the rest is a UTC stamp that
 * gives the order. Each listing reads the folder afresh, so renames and removals need no
 * bookkeeping. File system errors are logged or passed over, not thrown, by the calls that take an
 * error code.
 */
#include "game/replay/RideLibrary.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace Scripts::Replay {

namespace fs = std::filesystem;

namespace {

// Both prefixes are five characters long, and Stamp cuts exactly that many; a prefix of another
// length would break the sorting and the renaming.
constexpr const char* kRidePrefix = "ride-";
constexpr const char* kBestPrefix = "best-";

bool Named(const fs::path& file, const char* prefix) {
    const std::string name = file.filename().string();
    return name.rfind(prefix, 0) == 0 && file.extension() == ".json";
}

// The part after the prefix: the time the ride began, which orders rides of both kinds.
std::string Stamp(const fs::path& file) { return file.filename().string().substr(5); }

}  // namespace

RideLibrary::RideLibrary(fs::path folder) : _folder(std::move(folder)) {
    std::error_code error;
    fs::create_directories(_folder, error);
    if (error) engine::Log::Warning(engine::Format("The rides folder cannot be made: {0}", error.message()));
}

fs::path RideLibrary::NewRideFile(std::chrono::system_clock::time_point at) const {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    for (int n = 0;; ++n) {
        // Adding 1000 keeps the milliseconds four digits wide, so that they sort as text:
        // 01:02:03.007 on 25 December 2026 gives "20261225-010203-1007".
        const std::string base = engine::Format("{0}-{1}", stamp, 1000 + millis).substr(0);
        const std::string name = n == 0 ? base : engine::Format("{0}-{1}", base, n);
        const fs::path ride = _folder / (kRidePrefix + name + ".json");
        const fs::path best = _folder / (kBestPrefix + name + ".json");
        std::error_code error;
        // Both names must be free, or a later KeepAsBest could rename this ride over an existing
        // best. Nothing is reserved here; the name is taken once the caller creates the file.
        if (!fs::exists(ride, error) && !fs::exists(best, error)) return ride;
    }
}

std::vector<RideLibrary::Entry> RideLibrary::List() const {
    std::vector<Entry> rides;
    std::error_code error;
    for (fs::directory_iterator it(_folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& file = it->path();
        if (!it->is_regular_file(error)) continue;
        if (Named(file, kRidePrefix)) rides.push_back({file, false});
        if (Named(file, kBestPrefix)) rides.push_back({file, true});
    }
    // Stamps are compared without the prefix, since whole names would put all bests apart from the
    // rides.
    std::sort(rides.begin(), rides.end(), [](const Entry& a, const Entry& b) { return Stamp(a.file) > Stamp(b.file); });
    return rides;
}

void RideLibrary::Rotate() const {
    int kept = 0;
    for (const Entry& entry : List()) {
        // Bests are skipped before the count goes up: with 23 rides and 2 bests, the 3 oldest
        // rides go.
        if (entry.best || ++kept <= kKeptRides) continue;
        std::error_code error;
        fs::remove(entry.file, error);
        if (error) engine::Log::Warning(engine::Format("{0}: an old ride cannot be removed: {1}", entry.file.filename().string(), error.message()));
    }
}

fs::path RideLibrary::KeepAsBest(const fs::path& ride) const {
    if (!Named(ride, kRidePrefix)) return ride;
    const fs::path best = ride.parent_path() / (kBestPrefix + Stamp(ride));
    std::error_code error;
    fs::rename(ride, best, error);
    if (error) {
        engine::Log::Warning(engine::Format("{0}: the best ride cannot be kept: {1}", ride.filename().string(), error.message()));
        return ride;
    }
    return best;
}

}  // namespace Scripts::Replay
