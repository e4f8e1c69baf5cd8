#pragma once

#include "engine/core/Math.h"

namespace engine {

// What the camera rig hands to the renderer's camera every frame: where the eye is, where it
// looks and how wide it sees.
struct CameraState {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    float fovDegrees = 60.0f;  // vertical field of view (degrees)

    bool operator==(const CameraState&) const = default;
};

// Position and field of view move in a straight line, the rotation along the shorter arc;
// `weight` 0 gives `from`, 1 gives `to` (clamped).
CameraState BlendStates(const CameraState& from, const CameraState& to, float weight);

// How a blend's weight follows its elapsed fraction.
enum class BlendCurve {
    Cut,        // no blend: the new camera shows at once
    Linear,     // constant speed
    EaseInOut,  // starts and ends at rest: 3u^2 - 2u^3, so half the time gives half the way
};

// The weight of `curve` at elapsed fraction `u` (clamped to 0..1).
float EvaluateBlendCurve(BlendCurve curve, float u);

}  // namespace engine
