/*
 * Applies one scale factor to the radius for volume, Bullet shape and ray test, so equal scales
 * give them equal spheres.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/RayMath.h"

namespace engine {

namespace {
// Absolute values keep a mirrored axis from giving a negative radius: scale (1, -3, 2) yields 3,
// so radius 0.5 becomes 1.5.
float LargestComponent(const Vec3& v) {
    Vec3 a = glm::abs(v);
    return std::max({a.x, a.y, a.z});
}
}  // namespace

void SphereCollider::SetCenter(const Vec3& center) {
    _center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    _radius = std::abs(radius);
    ShapeChanged();
}

float SphereCollider::Volume() const {
    float r = _radius * LargestComponent(GetTransform().LossyScale());
    return 4.0f / 3.0f * kPi * r * r * r;
}

// The shape is centred on its own origin; the centre is supplied separately by ShapeOffset.
std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vec3& scale) {
    return std::make_unique<btSphereShape>(_radius * LargestComponent(scale));
}

bool SphereCollider::RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                                  RaycastHit& hit) const {
    raymath::RayResult r;
    // A miss returns before `hit` is written, leaving the caller's values untouched.
    if (!raymath::RaySphere(origin, direction, maxDistance, _center * scale, _radius * LargestComponent(scale), r)) {
        return false;
    }
    hit.distance = r.t;
    hit.point = origin + direction * r.t;
    hit.normal = r.normal;
    return true;
}

}  // namespace engine
