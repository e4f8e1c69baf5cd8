#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule around `Center`: total length `Height` (end to end, caps included) along the local
// axis `Direction` (0 = x, 1 = y, 2 = z) and `Radius`. A height below twice the radius gives a
// sphere.
class CapsuleCollider : public CopyableComponent<CapsuleCollider, Collider> {
public:
    const Vec3& Center() const { return _center; }
    void SetCenter(const Vec3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int Direction() const { return _direction; }
    void SetDirection(int axis);  // throws ArgumentError outside 0..2

    float Volume() const override;
    Vec3 LocalCenter() const override { return _center; }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) override;
    bool RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                      RaycastHit& hit) const override;
    Vec3 ShapeOffset(const Vec3& scale) const override { return _center * scale; }

private:
    // Radius and half-length of the inner segment after scaling.
    void Scaled(const Vec3& scale, float& radius, float& halfSegment) const;

    Vec3 _center{0.0f};
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace engine
