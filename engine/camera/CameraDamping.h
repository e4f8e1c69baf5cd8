#pragma once

#include "engine/core/Math.h"

namespace engine {

// Camera damping is given as a time: the time in which a damped value closes 99 % of its gap to a
// goal that stands still. The law is exponential, so the remaining gap after dt is
// 0.01^(dt / damping) and any split of the same time into frames ends at the same place.
// A damping of 0 (or less) closes the whole gap at once; a frame of 0 s closes nothing. A negative
// frame time means "no previous state" and also closes the whole gap.
float DampFraction(float dampingSeconds, float deltaTime);

// The part of `gap` to close in this frame.
inline float Damp(float gap, float dampingSeconds, float deltaTime) {
    return gap * DampFraction(dampingSeconds, deltaTime);
}

// Each component with its own damping time.
inline Vec3 Damp(const Vec3& gap, const Vec3& dampingSeconds, float deltaTime) {
    return {Damp(gap.x, dampingSeconds.x, deltaTime), Damp(gap.y, dampingSeconds.y, deltaTime),
            Damp(gap.z, dampingSeconds.z, deltaTime)};
}

}  // namespace engine
