#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;

struct ContactPoint {
    Vec3 point{0.0f};          // world position, halfway between the two surfaces
    Vec3 normal{0.0f};         // unit, pointing from the other collider towards this one
    float separation = 0.0f;   // negative while the surfaces overlap (m)
};

// One contact as seen from one side of it. A listener receives it right after the physics step in
// which the two colliders began to touch. The pointers stay valid while those colliders exist; the
// layer is copied so that it can be read later.
struct Contact {
    Collider* thisCollider = nullptr;
    Collider* collider = nullptr;    // the other collider
    RigidBody* rigidBody = nullptr;  // the other collider's body, null for a static collider
    int layer = 0;                   // the other collider's object layer when the contact began
    // Velocity of this side minus that of the other side, at the first contact point (m/s).
    Vec3 relativeVelocity{0.0f};
    // Impulse the solver applied on this side during the step (N s); zero for a trigger.
    Vec3 impulse{0.0f};
    std::vector<ContactPoint> points;
};

}  // namespace engine
