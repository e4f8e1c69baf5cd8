#pragma once

#include "engine/physics/LayerMask.h"
#include "engine/vehicle/SlipCurve.h"

namespace engine {

// Tuning of one wheel, SI units.
//
// Geometry. The wheel object's origin is the top of the suspension: the wheel centre sits there at
// full compression and `springMaxLength` below it (along the object's down axis) at full droop. The
// suspension cast runs from the origin down over springMaxLength + radius.
//
// Spring. Given as the natural frequency of the mass it carries and a damping ratio:
//   k = m_s (2π f)²,  c = 2 ζ m_s (2π f)
// so the static sag is g / (2π f)², whatever the body's mass: 62 mm at 2 Hz.
struct SimWheelSettings {
    float radius = 0.36f;           // tyre outer radius (m)
    float mass = 2.0f;              // wheel and tyre mass (kg); only sets the spin inertia, the body carries the weight
    float inertia = 0.0f;           // spin inertia about the axle (kg·m²); 0 = that of a disc, 0.5 · mass · radius²
    float springMaxLength = 0.18f;  // suspension travel from full droop to bottoming out (m)
    float springHz = 2.0f;          // natural frequency of the sprung mass on this wheel (Hz)
    float dampingRatio = 0.45f;     // 1 = critical
    float sprungMass = 0.0f;        // mass this spring carries (kg); 0 = the body's mass shared by its wheels
    SlipCurve forwardFriction{1.0f, 0.8f, 0.5f};   // grip along the rolling direction
    SlipCurve sidewaysFriction{1.0f, 0.75f, 0.5f}; // grip along the axle
    // Slips are sliding speed over rolling speed; below this speed (m/s) the rolling speed is taken as
    // this, so a tyre that barely moves never reads as sliding hard.
    float slipSpeedFloor = 1.0f;
    // What the suspension cast treats as ground; the wheel's own body is always skipped.
    LayerMask rayMask = LayerMask::GetMask({"Ground"});

    float SpinInertia() const { return inertia > 0.0f ? inertia : 0.5f * mass * radius * radius; }
    // Spring rate (N/m) and damper rate (N·s/m) for a sprung mass (kg).
    float SpringRate(float sprung) const;
    float DamperRate(float sprung) const;
};

}  // namespace engine
