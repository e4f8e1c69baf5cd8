#include "engine/physics/TriangleMesh.h"

#include <string>

#include "engine/core/Errors.h"

namespace engine {

void TriangleMesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0.0f));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vec3& a = vertices[triangles[t]];
        const Vec3& b = vertices[triangles[t + 1]];
        const Vec3& c = vertices[triangles[t + 2]];
        // Clockwise seen from outside in a left-handed frame: cross(b - a, c - a) points outwards,
        // and its length is twice the area, which weights the sum.
        Vec3 n = glm::cross(b - a, c - a);
        normals[triangles[t]] += n;
        normals[triangles[t + 1]] += n;
        normals[triangles[t + 2]] += n;
    }
    for (Vec3& n : normals) {
        float length = glm::length(n);
        n = length > 0.0f ? n / length : kUp;
    }
}

void TriangleMesh::Validate(const char* name) const {
    if (triangles.size() % 3 != 0) {
        throw ArgumentError(std::string("The mesh of ") + name + " has " + std::to_string(triangles.size()) +
                            " triangle indices, not a multiple of 3");
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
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
