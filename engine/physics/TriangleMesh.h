#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Geometry of a mesh collider, in the collider object's local space: vertices with their normals
// and a triangle list of three vertex indices per triangle. Shared between colliders and kept
// read-only once a collider uses it (a changed mesh needs MeshCollider::SetSharedMesh again).
struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;   // one per vertex; may be empty (RecalculateNormals fills it)
    std::vector<int> triangles;  // 3 * triangle count

    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Area-weighted vertex normals from the triangles (left-handed: clockwise seen from outside).
    void RecalculateNormals();
    // Throws ArgumentError naming `name` when an index is out of range or the list is not triples.
    void Validate(const char* name) const;

    // A square grid of cells x cells quads of `step` metres from the origin along x and z, vertex
    // (i, j) at height height(x, z). Quad (i, j) holds the triangles 2 (j cells + i) + k, split
    // along (i, j)-(i+1, j+1) as terrains are: k = 0 is (i, j), (i, j+1), (i+1, j+1) and k = 1 is
    // (i, j), (i+1, j+1), (i+1, j). Normals are recalculated.
    static std::shared_ptr<TriangleMesh> Grid(int cells, float step, const std::function<float(float, float)>& height);
};

}  // namespace engine
