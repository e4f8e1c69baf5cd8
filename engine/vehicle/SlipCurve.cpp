/*
 * Blends linearly from peak to slide grip: with the defaults, slip 0.25 gives t = 0.5 and grip
 * 0.9.
 */
#include "engine/vehicle/SlipCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

float SlipCurve::Evaluate(float slip) const {
    float t = Normalize(slip);
    return peakGrip + (slideGrip - peakGrip) * t;
}

float SlipCurve::Normalize(float slip) const {
    // Avoids dividing by zero; the negated test also catches NaN.
    if (!(slideSlip > 0.0f)) return std::fabs(slip) > 0.0f ? 1.0f : 0.0f;
    return std::clamp(std::fabs(slip) / slideSlip, 0.0f, 1.0f);
}

}  // namespace engine
