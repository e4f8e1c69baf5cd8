#pragma once

#include "engine/core/Math.h"

namespace engine {

// The velocity state of a rigid body as the wheel's contact solve sees it. The wheel copies the body
// in, applies its impulses here (each changes the velocities at once, so a later impulse sees the
// earlier ones), and writes the velocities back before the world integrates the step.
//
// Angular velocity is in rad/s about the world axes; a point moves with v + ω × (p − centre of mass),
// the cross product of the game's math (Cross in engine/core/Math.h).
struct ContactBody {
    float inverseMass = 0.0f;         // 1 / mass (1/kg); 0 for a body that impulses cannot move
    Mat3 inverseInertiaWorld{0.0f};   // inverse inertia tensor in world axes (1/(kg·m²))
    Vec3 centerOfMass{0.0f};          // world position of the centre of mass (m)
    Vec3 velocity{0.0f};              // of the centre of mass (m/s)
    Vec3 angularVelocity{0.0f};       // (rad/s)
    // 1 where the body may move along / turn about a world axis, 0 where it is held (frozen axes).
    Vec3 linearFactor{1.0f};
    Vec3 angularFactor{1.0f};

    Vec3 PointVelocity(const Vec3& point) const;
    // An impulse (N·s) through a world point: changes both velocities.
    void ApplyImpulse(const Vec3& impulse, const Vec3& point);
    // 1 / the mass that the body presents to an impulse along the unit `direction` at `point`:
    // d·(F_lin d)/m + (r × d) · F_ang I⁻¹ F_ang (r × d), with r the lever arm from the centre of mass
    // and F the axis factors.
    float InverseMassAt(const Vec3& point, const Vec3& direction) const;
};

}  // namespace engine
