#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;

// The result of a ray, line or sphere cast. A plain record: callers clear it and fill it by hand
// (the landing prediction writes a synthetic hit at the end of its path).
//
// Mesh and terrain hits also carry the triangle that was hit:
//   triangleIndex          for a MeshCollider, the index into the mesh's triangle list
//                          (TriangleMesh::triangles[3 * triangleIndex + k], k = 0, 1, 2); for a
//                          TerrainCollider, TerrainData::TriangleVertices order (two per cell);
//                          -1 for every other shape.
//   barycentricCoordinate  weights (b0, b1, b2) of those three vertices, in the same order, with
//                          point = b0 * v0 + b1 * v1 + b2 * v2 and b0 + b1 + b2 = 1; zero when the
//                          shape has no triangles.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // unit surface normal at the point, facing the ray
    float distance = 0.0f;
    Collider* collider = nullptr;
    int triangleIndex = -1;
    Vec3 barycentricCoordinate{0.0f};

    void Clear() { *this = RaycastHit{}; }
    RigidBody* Rigidbody() const;  // the hit collider's body, or null for a static collider
};

}  // namespace engine
