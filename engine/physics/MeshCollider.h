#pragma once

#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/TriangleMesh.h"

namespace engine {

// A triangle mesh. Concave (the default): a static bounding-volume tree of the triangles, for
// colliders without a body; ray hits carry the triangle index and barycentric coordinate.
// Convex: the convex hull of the vertices, which bodies can use; hits carry no triangle.
class MeshCollider : public CopyableComponent<MeshCollider, Collider> {
public:
    MeshCollider();
    MeshCollider(const MeshCollider& other);
    ~MeshCollider() override;

    const std::shared_ptr<const TriangleMesh>& SharedMesh() const { return _mesh; }
    // Validates the mesh (ArgumentError naming the collider's object) and rebuilds the shape.
    void SetSharedMesh(std::shared_ptr<const TriangleMesh> mesh);
    bool Convex() const { return _convex; }
    void SetConvex(bool convex);

    // Convex and in a world: the hull's point farthest along `direction` (in the collider object's
    // frame, scaled, margin aside) as the collision tests find it. The origin otherwise.
    Vec3 FarthestPoint(const Vec3& direction) const;

    float Volume() const override;
    Vec3 LocalCenter() const override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) override;
    bool RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                      RaycastHit& hit) const override;
    Vec3 ShapeOffset(const Vec3&) const override { return Vec3(0.0f); }

private:
    struct BulletMesh;  // the vertex and index arrays the tree points into

    std::shared_ptr<const TriangleMesh> _mesh;
    bool _convex = false;
    std::unique_ptr<BulletMesh> _bulletMesh;
};

}  // namespace engine
