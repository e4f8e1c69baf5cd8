/*
 * Copies a mesh's triangle indices and vertex normals at construction, then blends the three
 * normals of the hit triangle by the contact's barycentric weights. Where that data is missing or
 * does not fit the hit, the contact's own normal is returned.
 */
#include "game/colliders/CachedMeshCollider.h"

#include "engine/scene/SceneObject.h"
#include "game/colliders/CachedPrimitiveCollider.h"

namespace Scripts::Colliders {

CachedMeshCollider::CachedMeshCollider(engine::MeshCollider& collider)
    : CachedMeshCollider(collider, DefaultSurfaceMapping()) {}

CachedMeshCollider::CachedMeshCollider(engine::MeshCollider& collider,
                                       std::shared_ptr<const CollidersSurfaceMapping> mapping)
    : CachedCollider(collider, std::move(mapping)), sharedMesh(collider.SharedMesh()), convex(collider.Convex()) {
    // With no mesh both arrays stay empty, so the range check in GetInterpolatedNormal falls back
    // for each hit.
    if (!sharedMesh) return;
    _triangles = sharedMesh->triangles;
    if (sharedMesh->normals.size() == sharedMesh->vertices.size()) {
        _normals = sharedMesh->normals;
    } else {
        // A mesh authored without normals: use the ones the collision shape's triangles give.
        engine::TriangleMesh copy = *sharedMesh;
        // Done on a copy because the mesh is shared and const.
        copy.RecalculateNormals();
        _normals = std::move(copy.normals);
    }
}

engine::Vec3 CachedMeshCollider::GetInterpolatedNormal(engine::SimWheelContact hit) const {
    if (convex || !hit.collider) return hit.normal;
    const int t = hit.triangleIndex;
    // Triangle t uses entries 3t to 3t+2, so triangle 2 needs at least 9 indices.
    if (t < 0 || static_cast<size_t>(3 * t + 2) >= _triangles.size()) return hit.normal;
    const size_t i0 = static_cast<size_t>(_triangles[3 * t]);
    const size_t i1 = static_cast<size_t>(_triangles[3 * t + 1]);
    const size_t i2 = static_cast<size_t>(_triangles[3 * t + 2]);
    if (i0 >= _normals.size() || i1 >= _normals.size() || i2 >= _normals.size()) return hit.normal;
    const engine::Vec3& b = hit.barycentricCoordinate;
    // The blend can be shorter than 1: weights 0.5, 0.5, 0 on two perpendicular unit normals give
    // about 0.71.
    engine::Vec3 local = _normals[i0] * b.x + _normals[i1] * b.y + _normals[i2] * b.z;
    // A direction: rotation only, no scale, and not renormalised.
    return hit.collider->Object().transform.Rotation() * local;
}

SurfaceWeights CachedMeshCollider::GetSurfaceWeights(engine::SimWheelContact) const {
    return TagSurfaceWeights(*_collider, *_mapping);
}

}  // namespace Scripts::Colliders
