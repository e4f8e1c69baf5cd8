/*
 * Computes point velocities and applies impulses at world points. InverseMassAt gives the speed
 * along a unit direction that ApplyImpulse adds there per unit of impulse.
 */
#include "engine/vehicle/ContactBody.h"

namespace engine {

Vec3 ContactBody::PointVelocity(const Vec3& point) const {
    return velocity + Cross(angularVelocity, point - centerOfMass);
}

void ContactBody::ApplyImpulse(const Vec3& impulse, const Vec3& point) {
    velocity += impulse * linearFactor * inverseMass;
    // Factors on both sides keep off-diagonal inertia terms from turning a held axis.
    angularVelocity += angularFactor * (inverseInertiaWorld * (angularFactor * Cross(point - centerOfMass, impulse)));
}

float ContactBody::InverseMassAt(const Vec3& point, const Vec3& direction) const {
    Vec3 arm = angularFactor * Cross(point - centerOfMass, direction);
    return Dot(direction * direction, linearFactor) * inverseMass + Dot(arm, inverseInertiaWorld * arm);
}

}  // namespace engine
