/*
 * Mixes two camera poses by a weight and turns a blend's elapsed fraction into that weight.
 */
#include "engine/camera/CameraState.h"

namespace engine {

CameraState BlendStates(const CameraState& from, const CameraState& to, float weight) {
    // Clamped first because the unclamped lerps would overshoot: a weight of 1.2 becomes 1 and
    // gives `to`.
    float w = Clamp01(weight);
    CameraState out;
    out.position = LerpUnclamped(from.position, to.position, w);
    out.rotation = Slerp(from.rotation, to.rotation, w);
    out.fovDegrees = LerpUnclamped(from.fovDegrees, to.fovDegrees, w);
    return out;
}

float EvaluateBlendCurve(BlendCurve curve, float u) {
    float t = Clamp01(u);
    switch (curve) {
        case BlendCurve::Cut:
            return 1.0f;
        case BlendCurve::Linear:
            return t;
        // At t = 0.25 this gives 0.0625 * 2.5 = 0.156, well behind linear.
        case BlendCurve::EaseInOut:
            // Smoothstep: zero slope at both ends, slope 1.5 in the middle, symmetric about (0.5, 0.5).
            return t * t * (3.0f - 2.0f * t);
    }
    return t;
}

}  // namespace engine
