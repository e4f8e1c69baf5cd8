#pragma once

#include "engine/vehicle/SlipCurve.h"

namespace engine {

// One physics step of a tyre on the ground, reduced to the contact frame: forward (the direction
// the wheel rolls along the ground) and side (along the axle, in the ground plane).
//
// Velocities are those the contact patch would have at the end of the step if the tyre did nothing
// (the current velocity plus what gravity adds over the step), so the solve can aim at the end-of-
// step state: a gripping tyre ends the step with no side velocity and with its patch speed equal to
// the wheel's rim speed. Aiming at the end state is what lets a parked or braked body stand still
// instead of creeping by g·dt² per step.
struct TyreContactInput {
    float dt = 0.02f;                  // step length (s)
    float normalImpulse = 0.0f;        // suspension impulse pressing the tyre on the ground this step (N·s)
    float forwardVelocity = 0.0f;      // predicted patch velocity along forward (m/s)
    float sideVelocity = 0.0f;         // predicted patch velocity along side (m/s)
    float forwardInverseMass = 0.0f;   // 1 / body mass seen at the patch along forward (1/kg)
    float sideInverseMass = 0.0f;      // 1 / body mass seen at the patch along side (1/kg)
    float radius = 0.36f;              // rolling radius (m)
    float inertia = 0.13f;             // wheel spin inertia about the axle (kg·m²), > 0
    float spin = 0.0f;                 // wheel spin relative to the axle at the start of the step (rad/s)
    float driveTorque = 0.0f;          // motor torque on the wheel (N·m), signed
    float holdTorque = 0.0f;           // brake plus rolling-resistance torque available (N·m), >= 0
    SlipCurve forward;                 // grip along forward
    SlipCurve side;                    // grip along side
    float gripFactor = 1.0f;           // surface multiplier on both curves (1)
    float slipSpeedFloor = 1.0f;       // smallest speed slips are measured against (m/s)
};

struct TyreContactResult {
    float forwardImpulse = 0.0f;  // on the body at the patch, along forward (N·s)
    float sideImpulse = 0.0f;     // on the body at the patch, along side (N·s)
    float spin = 0.0f;            // wheel spin at the end of the step (rad/s)
    float forwardSlip = 0.0f;     // (rim speed − patch speed) / max(|patch speed|, floor), after the step
    float sideSlip = 0.0f;        // side patch velocity / max(|patch speed|, floor), after the step
    bool locked = false;          // the hold torque kept the wheel from turning
    bool sliding = false;         // the tyre could not give the force needed to grip
};

TyreContactResult SolveTyreContact(const TyreContactInput& in);

// A wheel turning freely (in the air): the drive torque accelerates it, the hold torque slows it but
// never reverses it. Returns the spin at the end of the step (rad/s).
float IntegrateFreeSpin(float spin, float inertia, float driveTorque, float holdTorque, float dt);

}  // namespace engine
