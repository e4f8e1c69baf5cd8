/*
 * Checks a mesh's index list and builds square height grids, leaving normals to one shared
 * area-weighted routine. Validate throws at the first rule broken, so its caller gets one message
 * even when several are. Grid lays down vertices row by row, then the triangles that index them,
 * and computes normals last because these need both lists complete.
 */
#include "engine/physics/TriangleMesh.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/MeshNormals.h"

namespace engine {

void TriangleMesh::RecalculateNormals() { AreaWeightedNormals(vertices, triangles, normals); }

void TriangleMesh::Validate(const char* name) const {
    if (triangles.size() % 3 != 0) {
        throw ArgumentError(std::string("The mesh of ") + name + " has " + std::to_string(triangles.size()) +
                            " triangle indices, not a multiple of 3");
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
        // With 4 vertices, indices 0 to 3 pass while -1 or 4 throws; with none, the first index
        // already fails.
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size()) {
            throw ArgumentError(std::string("The mesh of ") + name + " has triangle index " +
                                std::to_string(triangles[i]) + " at " + std::to_string(i) + ", but only " +
                                std::to_string(vertices.size()) + " vertices");
        }
    }
    if (!normals.empty() && normals.size() != vertices.size()) {
        throw ArgumentError(std::string("The mesh of ") + name + " has " + std::to_string(normals.size()) +
                            " normals for " + std::to_string(vertices.size()) + " vertices");
    }
}

std::shared_ptr<TriangleMesh> TriangleMesh::Grid(int cells, float step,
                                                const std::function<float(float, float)>& height) {
    auto mesh = std::make_shared<TriangleMesh>();
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            float x = static_cast<float>(i) * step, z = static_cast<float>(j) * step;
            mesh->vertices.push_back(Vec3(x, height(x, z), z));
        }
    }
    // Must match the order the vertices were pushed in, x running fastest: with cells = 2 a row
    // holds 3 vertices, so at(1, 2) is 2 * 3 + 1 = 7.
    auto at = [&](int i, int j) { return j * (cells + 1) + i; };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            mesh->triangles.insert(mesh->triangles.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            mesh->triangles.insert(mesh->triangles.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    mesh->RecalculateNormals();
    return mesh;
}

}  // namespace engine
