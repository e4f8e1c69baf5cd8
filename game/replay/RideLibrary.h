#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Scripts::Replay {

// The folder of kept rides: the last kKeptRides rides ("ride-<UTC time>.json") and every personal
// best ("best-<UTC time>.json"), which rotation never removes. Names sort by the time they were
// recorded.
class RideLibrary {
public:
    static constexpr int kKeptRides = 20;

    struct Entry {
        std::filesystem::path file;
        bool best = false;
    };

    // Creates the folder when it is missing.
    explicit RideLibrary(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return _folder; }
    // A name no ride in the folder has yet, for a ride starting `at`.
    std::filesystem::path NewRideFile(std::chrono::system_clock::time_point at = std::chrono::system_clock::now()) const;
    // Removes the oldest rides beyond the last kKeptRides; personal bests stay.
    void Rotate() const;
    // Keeps `ride` for good as a personal best; returns where it now is.
    std::filesystem::path KeepAsBest(const std::filesystem::path& ride) const;
    // Every kept ride, newest first.
    std::vector<Entry> List() const;

private:
    std::filesystem::path _folder;
};

}  // namespace Scripts::Replay
