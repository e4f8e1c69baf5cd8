#include "engine/vehicle/TyreSolver.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The hold torque (brake, rolling resistance) acts like dry friction between wheel and axle: it can
// stop the wheel within the step if the angular impulse it has is enough, otherwise it takes its full
// impulse off the spin. It never turns the wheel backwards.
float ApplyHold(float spin, float inertia, float holdImpulse) {
    float momentum = spin * inertia;
    if (std::fabs(momentum) <= holdImpulse) return 0.0f;
    return spin - std::copysign(holdImpulse, spin) / inertia;
}

}  // namespace

float IntegrateFreeSpin(float spin, float inertia, float driveTorque, float holdTorque, float dt) {
    float driven = spin + driveTorque * dt / inertia;
    return ApplyHold(driven, inertia, std::max(holdTorque, 0.0f) * dt);
}

TyreContactResult SolveTyreContact(const TyreContactInput& in) {
    TyreContactResult out;
    const float r = in.radius;
    const float inertia = in.inertia;
    const float hold = std::max(in.holdTorque, 0.0f) * in.dt;
    const float driven = in.spin + in.driveTorque * in.dt / inertia;

    // Gripping solution. The ground's forward impulse J on the body is −J on the tyre at radius r,
    // which changes the spin by −J·r/I.
    //
    // Wheel held still by the brake: the patch must stop, J = −v·m; the brake then has to supply
    // the angular impulse B = J·r − I·ω_driven that leaves the spin at 0.
    float forwardEffectiveInverse = in.forwardInverseMass;
    float jForward = -in.forwardVelocity / in.forwardInverseMass;
    float brakeNeeded = jForward * r - inertia * driven;
    bool locked = std::fabs(brakeNeeded) <= hold;
    if (!locked) {
        // Wheel turning: the brake gives its whole impulse B against the spin, and rolling ties the
        // patch to the rim: v + J/m = r·(ω_driven + (B − J·r)/I), so
        // J = (r·(ω_driven + B/I) − v) / (1/m + r²/I).
        float brake = std::copysign(hold, brakeNeeded);
        forwardEffectiveInverse = in.forwardInverseMass + r * r / inertia;
        jForward = (r * (driven + brake / inertia) - in.forwardVelocity) / forwardEffectiveInverse;
    }
    float jSide = -in.sideVelocity / in.sideInverseMass;

    // Friction ellipse: the tyre grips while (J_f / J_f,max)² + (J_s / J_s,max)² <= 1.
    const float loadImpulse = std::max(in.normalImpulse, 0.0f) * std::max(in.gripFactor, 0.0f);
    const float referenceSpeed = std::max(std::fabs(in.forwardVelocity), in.slipSpeedFloor);
    auto ellipse = [&](float slip) {
        float maxForward = in.forward.Evaluate(slip) * loadImpulse;
        float maxSide = in.side.Evaluate(slip) * loadImpulse;
        if (maxForward <= 0.0f || maxSide <= 0.0f) return INFINITY;
        float a = jForward / maxForward, b = jSide / maxSide;
        return std::sqrt(a * a + b * b);
    };

    float ratio = loadImpulse > 0.0f ? ellipse(0.0f) : INFINITY;
    if (ratio > 1.0f) {
        out.sliding = true;
        if (std::isinf(ratio)) {
            jForward = 0.0f;
            jSide = 0.0f;
        } else {
            // The patch velocity left over if the tyre gave its peak grip sets the slip, and the
            // slip sets the (lower) grip actually available.
            float keep = 1.0f - 1.0f / ratio;
            float du = jForward * keep * forwardEffectiveInverse;
            float dv = jSide * keep * in.sideInverseMass;
            float slip = std::sqrt(du * du + dv * dv) / referenceSpeed;
            float scale = 1.0f / std::max(ellipse(slip), ratio);
            jForward *= scale;
            jSide *= scale;
        }
        // The wheel answers the impulse the ground actually gave.
        float free = driven - jForward * r / inertia;
        out.spin = ApplyHold(free, inertia, hold);
        out.locked = out.spin == 0.0f && hold > 0.0f;
    } else if (locked) {
        out.spin = 0.0f;
        out.locked = true;
    } else {
        out.spin = (in.forwardVelocity + jForward * in.forwardInverseMass) / r;
    }

    out.forwardImpulse = jForward;
    out.sideImpulse = jSide;
    float forwardAfter = in.forwardVelocity + jForward * in.forwardInverseMass;
    float sideAfter = in.sideVelocity + jSide * in.sideInverseMass;
    float afterReference = std::max(std::fabs(forwardAfter), in.slipSpeedFloor);
    out.forwardSlip = (out.spin * r - forwardAfter) / afterReference;
    out.sideSlip = sideAfter / afterReference;
    if (!out.sliding) {
        // A gripping tyre has no slip; rounding would otherwise leave ~1e-8 noise in the readings.
        out.forwardSlip = 0.0f;
        out.sideSlip = 0.0f;
    }
    return out;
}

}  // namespace engine
