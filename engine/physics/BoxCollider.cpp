#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/RayMath.h"

namespace engine {

void BoxCollider::SetCenter(const Vec3& center) {
    _center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& size) {
    _size = glm::abs(size);
    ShapeChanged();
}

void BoxCollider::SetCenterAndSize(const Vec3& center, const Vec3& size) {
    _center = center;
    _size = glm::abs(size);
    ShapeChanged();
}

float BoxCollider::Volume() const {
    Vec3 s = _size * glm::abs(GetTransform().LossyScale());
    return s.x * s.y * s.z;
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vec3& scale) {
    Vec3 half = glm::abs(_size * scale) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet keeps a box's margin inside its faces; a thin box needs a thinner margin than the
    // default 4 cm so that the inner box does not turn inside out.
    float smallest = std::min({half.x, half.y, half.z});
    shape->setMargin(std::min(shape->getMargin(), 0.25f * smallest));
    return shape;
}

bool BoxCollider::RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                               RaycastHit& hit) const {
    raymath::RayResult r;
    if (!raymath::RayBox(origin, direction, maxDistance, _center * scale, glm::abs(_size * scale) * 0.5f, r)) {
        return false;
    }
    hit.distance = r.t;
    hit.point = origin + direction * r.t;
    hit.normal = r.normal;
    return true;
}

}  // namespace engine
