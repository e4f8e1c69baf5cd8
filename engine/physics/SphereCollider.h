/*
 * Holds a sphere's unscaled centre and radius, with setters that report each change through
 * ShapeChanged.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere of `Radius` around `Center`. A non-uniform scale uses its largest component.
class SphereCollider : public CopyableComponent<SphereCollider, Collider> {
public:
    const Vec3& Center() const { return _center; }
    void SetCenter(const Vec3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);

    float Volume() const override;
    Vec3 LocalCenter() const override { return _center; }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) override;
    bool RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                      RaycastHit& hit) const override;
    // Scaled per axis, unlike the radius: under scale (2, 1, 4), centre (1, 0, 0) moves to x = 2
    // while the radius grows fourfold.
    Vec3 ShapeOffset(const Vec3& scale) const override { return _center * scale; }

private:
    Vec3 _center{0.0f};
    // Not negative, since SetRadius stores the absolute value.
    float _radius = 0.5f;
};

}  // namespace engine
