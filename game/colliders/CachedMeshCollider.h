#pragma once

#include <memory>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/TriangleMesh.h"
#include "game/colliders/CachedCollider.h"

namespace Scripts::Colliders {

// A mesh collider: one surface by its object's tag, and on a concave mesh a normal interpolated
// from the vertex normals of the triangle that was hit, so that the lean does not jump at triangle
// edges. The normals and triangles are copied at construction; a mesh changed later is seen only
// after a rebuild of the cache.
class CachedMeshCollider : public CachedCollider<CachedMeshCollider, engine::MeshCollider> {
public:
    explicit CachedMeshCollider(engine::MeshCollider& collider);
    CachedMeshCollider(engine::MeshCollider& collider, std::shared_ptr<const CollidersSurfaceMapping> mapping);

    engine::Vec3 GetInterpolatedNormal(engine::SimWheelContact hit) const override;
    SurfaceWeights GetSurfaceWeights(engine::SimWheelContact hit) const override;

    std::shared_ptr<const engine::TriangleMesh> sharedMesh;
    bool convex = false;

private:
    std::vector<engine::Vec3> _normals;
    std::vector<int> _triangles;
};

}  // namespace Scripts::Colliders
