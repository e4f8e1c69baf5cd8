/*
 * Describes a capsule by centre, radius, total height and axis. Volume, the Bullet shape and the
 * local ray test all take their measures from Scaled, so they agree under any scale. Each setter
 * ends in ShapeChanged, which rebuilds the shape if the collider is in the world.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/RayMath.h"

namespace engine {

void CapsuleCollider::SetCenter(const Vec3& center) {
    _center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = std::abs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = std::abs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // Checked before it is stored, because _direction later indexes vector components.
    if (axis < 0 || axis > 2) throw ArgumentError("A capsule's direction must be 0, 1 or 2, not " + std::to_string(axis));
    _direction = axis;
    ShapeChanged();
}

// With radius 0.5, height 2, direction 1 and scale (1, 2, 3), the radius becomes 0.5 * 3 = 1.5 and
// the half segment 0.5 * 2 * 2 - 1.5 = 0.5. A negative result is held at 0, which leaves a sphere.
void CapsuleCollider::Scaled(const Vec3& scale, float& radius, float& halfSegment) const {
    Vec3 s = glm::abs(scale);
    // The radius follows the larger of the two cross-section scales, the length the axis scale.
    float across = _direction == 0 ? std::max(s.y, s.z) : (_direction == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
    radius = _radius * across;
    halfSegment = std::max(0.0f, 0.5f * _height * s[_direction] - radius);
}

float CapsuleCollider::Volume() const {
    float r, h;
    Scaled(GetTransform().LossyScale(), r, h);
    return kPi * r * r * (2.0f * h) + 4.0f / 3.0f * kPi * r * r * r;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vec3& scale) {
    float r, h;
    Scaled(scale, r, h);
    switch (_direction) {
        // Bullet measures a capsule's height between the cap centres, so it gets the inner segment
        // 2h and not the full height.
        case 0: return std::make_unique<btCapsuleShapeX>(r, 2.0f * h);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, 2.0f * h);
        default: return std::make_unique<btCapsuleShape>(r, 2.0f * h);
    }
}

bool CapsuleCollider::RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                                   RaycastHit& hit) const {
    float r, h;
    Scaled(scale, r, h);
    Vec3 axis(0.0f);
    axis[_direction] = h;
    Vec3 c = _center * scale;
    raymath::RayResult result;
    if (!raymath::RayCapsule(origin, direction, maxDistance, c - axis, c + axis, r, result)) return false;
    hit.distance = result.t;
    hit.point = origin + direction * result.t;
    hit.normal = result.normal;
    return true;
}

}  // namespace engine
