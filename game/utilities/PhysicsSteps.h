#pragma once

#include <algorithm>
#include <cmath>

#include "engine/scene/Runtime.h"

namespace Scripts::Utilities {

// A wait of `seconds` of game time as a whole number of physics steps (at least one). Waits that
// change what the simulation does count steps, not frames, so they end on the same step at any
// frame rate.
inline int PhysicsSteps(const engine::Runtime& runtime, float seconds) {
    const float step = runtime.GetTime().FixedDeltaTime();
    return step > 0.0f ? std::max(1, static_cast<int>(std::lround(seconds / step))) : 1;
}

}  // namespace Scripts::Utilities
