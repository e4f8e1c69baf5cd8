/*
 * Copies the contact fields out of a raycast hit; the collider stays a plain pointer that the
 * record does not own.
 */
#include "engine/vehicle/SimWheelContact.h"

namespace engine {

SimWheelContact ToSimWheelContact(const RaycastHit& hit) {
    SimWheelContact contact;
    contact.collider = hit.collider;
    contact.normal = hit.normal;
    contact.point = hit.point;
    contact.triangleIndex = hit.triangleIndex;
    contact.barycentricCoordinate = hit.barycentricCoordinate;
    return contact;
}

}  // namespace engine
