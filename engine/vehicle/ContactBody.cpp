#include "engine/vehicle/ContactBody.h"

namespace engine {

Vec3 ContactBody::PointVelocity(const Vec3& point) const {
    return velocity + Cross(angularVelocity, point - centerOfMass);
}

void ContactBody::ApplyImpulse(const Vec3& impulse, const Vec3& point) {
    velocity += impulse * inverseMass;
    angularVelocity += inverseInertiaWorld * Cross(point - centerOfMass, impulse);
}

float ContactBody::InverseMassAt(const Vec3& point, const Vec3& direction) const {
    Vec3 arm = Cross(point - centerOfMass, direction);
    return inverseMass + Dot(arm, inverseInertiaWorld * arm);
}

}  // namespace engine
