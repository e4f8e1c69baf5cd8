#pragma once

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

// Where a wheel touches the ground in the current physics step. The triangle fields come from the
// suspension cast: for a mesh or terrain, the triangle that was hit and the weights of its three
// corners (point = b0·v0 + b1·v1 + b2·v2); -1 and zero for other shapes.
struct SimWheelContact {
    Collider* collider = nullptr;  // null while the wheel is in the air
    Vec3 normal{0.0f};             // unit ground normal (world)
    Vec3 point{0.0f};              // world position of the contact
    int triangleIndex = -1;
    Vec3 barycentricCoordinate{0.0f};
};

// The contact record a wheel would have had on this hit (used by code that casts on its own, such
// as the landing prediction, to ask the same questions of a hit as of a wheel contact).
SimWheelContact ToSimWheelContact(const RaycastHit& hit);

}  // namespace engine
