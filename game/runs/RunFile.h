#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/runs/PoseTrack.h"

namespace Scripts::Runs {

// A finished run: its times and the poses the ghost rides it with.
struct RunRecord {
    std::string course;
    double fixedStep = 0.02;            // (s) the physics step the run was timed in
    int64_t totalSteps = 0;             // start gate to finish
    std::vector<int64_t> segmentSteps;  // start to the first checkpoint, ..., the last to the finish
    PoseTrack track;                    // totalSteps + 1 poses, the start's step first

    // Steps from the start to each gate after it (the checkpoints, then the finish).
    std::vector<int64_t> GateSteps() const;
};

// The stored best run: a small binary file (a magic word and version, the course, the times, the
// poses, and a checksum over all of it), read back through the bounded data reader and checked
// field by field, so a damaged or foreign file is refused with a message naming it and what is
// wrong, never half read.
class RunFile {
public:
    static constexpr int64_t kMaxSteps = 18000;  // a run of six minutes at 0.02 s
    static constexpr int kMaxParts = 32;
    static constexpr int kMaxSegments = 16;
    static constexpr int kVersion = 1;

    // Writes next to `file` and renames over it, so a crash or a full disk leaves the stored run
    // as it was. Throws engine::DataError naming the file.
    static void Save(const std::filesystem::path& file, const RunRecord& run);
    // Throws engine::DataError "<file>: <what is wrong>" (missing, too large, not a run file, another
    // version or course or step, cut short, a checksum that does not match, times that do not add
    // up, a number that is not finite).
    static RunRecord Load(const std::filesystem::path& file, std::string_view course, double fixedStep);

    static std::vector<uint8_t> Encode(const RunRecord& run);
    // The checksum the file ends with (FNV-1a over every byte before it).
    static uint64_t Checksum(const uint8_t* data, size_t size);
    static RunRecord Decode(std::string_view bytes, std::string_view source, std::string_view course, double fixedStep);
};

}  // namespace Scripts::Runs
