/*
 * Evaluates a piecewise-linear curve by scanning its keys in order for the segment that holds the
 * time.
 */
#include "game/vehicle/KeyedCurve.h"

namespace Scripts::Vehicle {

float KeyedCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        // The first key at or past the time ends the segment: between (0, 10) and (2, 20), time
        // 0.5 gives 10 + 10 * 0.25 = 12.5.
        if (time > b.time) continue;
        const Key& a = keys[i - 1];
        const float span = b.time - a.time;
        if (span <= 0.0f) return b.value;
        return a.value + (b.value - a.value) * ((time - a.time) / span);
    }
    return keys.back().value;
}

}  // namespace Scripts::Vehicle
