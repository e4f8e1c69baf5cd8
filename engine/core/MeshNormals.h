#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Area-weighted vertex normals of an indexed triangle list. Clockwise front faces in a left-handed
// frame: (b - a) x (c - a) points out of the front, and its length, twice the triangle's area,
// weights the sum. A vertex no triangle uses gets the up axis.
template <class Index>
void AreaWeightedNormals(const std::vector<Vec3>& positions, const std::vector<Index>& indices,
                         std::vector<Vec3>& normals) {
    normals.assign(positions.size(), Vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = positions[indices[i]];
        const Vec3& b = positions[indices[i + 1]];
        const Vec3& c = positions[indices[i + 2]];
        Vec3 n = glm::cross(b - a, c - a);
        normals[indices[i]] += n;
        normals[indices[i + 1]] += n;
        normals[indices[i + 2]] += n;
    }
    for (Vec3& n : normals) {
        float length = glm::length(n);
        n = length > 1e-12f ? n / length : kUp;
    }
}

}  // namespace engine
