#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Scripts::Runs {

// A line across the trail that a timed run passes: upright, through `centre`, across the
// horizontal direction of travel `forward`, `halfWidth` to either side and `reach` above and below.
struct RunGate {
    engine::Vec3 centre{0.0f};
    engine::Vec3 forward{0.0f, 0.0f, 1.0f};  // horizontal unit vector
    float halfWidth = 4.0f;                  // (m)
    float reach = 6.0f;                      // (m) up and down from the centre: a jump over it still counts

    engine::Vec3 Right() const { return {forward.z, 0.0f, -forward.x}; }
    // The step's move from `from` to `to` passes the line in the direction of travel.
    bool CrossedBy(const engine::Vec3& from, const engine::Vec3& to) const;
};

// A timed trail: the start gate, the checkpoints in order, the finish.
struct RunCourse {
    std::string name;  // names the stored best run: letters, digits, '-' and '_' only
    std::vector<RunGate> gates;

    bool Valid() const;
    size_t CheckpointCount() const { return gates.size() >= 2 ? gates.size() - 2 : 0; }
    // Segments the splits time: start to the first checkpoint, ..., the last checkpoint to the finish.
    size_t SegmentCount() const { return gates.size() >= 2 ? gates.size() - 1 : 0; }
};

}  // namespace Scripts::Runs
