#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// An oriented box: `Size` edge lengths around `Center`, both in the object's local space.
class BoxCollider : public CopyableComponent<BoxCollider, Collider> {
public:
    const Vec3& Center() const { return _center; }
    void SetCenter(const Vec3& center);
    const Vec3& Size() const { return _size; }
    void SetSize(const Vec3& size);
    // Both at once, the shape rebuilt once (each setter alone rebuilds it, and takes the collider
    // out of the world and back).
    void SetCenterAndSize(const Vec3& center, const Vec3& size);

    float Volume() const override;
    Vec3 LocalCenter() const override { return _center; }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) override;
    bool RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                      RaycastHit& hit) const override;
    Vec3 ShapeOffset(const Vec3& scale) const override { return _center * scale; }

private:
    Vec3 _center{0.0f};
    Vec3 _size{1.0f};
};

}  // namespace engine
