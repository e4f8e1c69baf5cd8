#include "game/runs/RunCourse.h"

#include <cmath>

namespace Scripts::Runs {

bool RunGate::CrossedBy(const engine::Vec3& from, const engine::Vec3& to) const {
    // Signed distances ahead of the line, in plan view; a crossing goes from behind to on or past.
    const float before = (from.x - centre.x) * forward.x + (from.z - centre.z) * forward.z;
    const float after = (to.x - centre.x) * forward.x + (to.z - centre.z) * forward.z;
    if (!(before < 0.0f && after >= 0.0f)) return false;
    // Where the move meets the line, across the trail and in height.
    const float t = before / (before - after);
    const engine::Vec3 at = from + (to - from) * t;
    const engine::Vec3 offset = at - centre;
    const float across = offset.x * forward.z - offset.z * forward.x;
    return std::fabs(across) <= halfWidth && std::fabs(offset.y) <= reach;
}

bool RunCourse::Valid() const {
    if (gates.size() < 2 || name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace Scripts::Runs
