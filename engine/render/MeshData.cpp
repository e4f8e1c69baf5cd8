/*
 * Implements the upkeep of CPU mesh data: bounds, filling in absent attributes, merging and
 * consistency checks. Positions set the vertex count, and the other per-vertex arrays are measured
 * against it. Merging completes both meshes first so that the arrays can grow in step, whereas
 * validation only reports and changes nothing.
 */
#include "engine/render/MeshData.h"

#include "engine/core/Format.h"
#include "engine/core/MeshNormals.h"

namespace engine {

void Bounds::Encapsulate(const Vec3& p) {
    // The first point replaces both corners; otherwise the initial zeros would drag the origin
    // into every box.
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

Bounds MeshData::ComputeBounds() const {
    Bounds b;
    for (const Vec3& p : positions) b.Encapsulate(p);
    return b;
}

void MeshData::RecalculateNormals() {
    AreaWeightedNormals(positions, indices, normals);
}

void MeshData::CompleteAttributes() {
    // Only lengths are compared: an array of the right size is kept as it is, while normals of any
    // other size are recomputed from the triangles.
    if (normals.size() != positions.size()) RecalculateNormals();
    if (uvs.size() != positions.size()) uvs.resize(positions.size(), Vec2(0.0f));
    if (colors.size() != positions.size()) colors.resize(positions.size(), Color{});
}

void MeshData::Append(const MeshData& other, const Mat4& matrix) {
    // Working on a copy leaves `other` untouched when attributes are filled in, and lets a mesh be
    // appended to itself.
    MeshData src = other;
    src.CompleteAttributes();
    // Must come before the pushes: if 24 existing vertices had no normals, the first appended
    // normal would land on vertex 0.
    CompleteAttributes();
    // Taken before the vertices are added. With 24 already present, source index 5 becomes 29.
    auto base = static_cast<uint32_t>(positions.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling, but
    // not their length, hence the division below.
    Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(matrix)));
    for (size_t i = 0; i < src.positions.size(); ++i) {
        positions.push_back(Vec3(matrix * Vec4(src.positions[i], 1.0f)));
        Vec3 n = normalMatrix * src.normals[i];
        float len = glm::length(n);
        normals.push_back(len > 1e-12f ? n / len : kUp);
        uvs.push_back(src.uvs[i]);
        colors.push_back(src.colors[i]);
    }
    // A mirroring matrix turns clockwise triangles anticlockwise; swap two corners to keep fronts.
    bool mirrored = glm::determinant(Mat3(matrix)) < 0.0f;
    for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
        indices.push_back(base + src.indices[i]);
        indices.push_back(base + src.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + src.indices[mirrored ? i + 1 : i + 2]);
    }
}

void MeshData::SetColor(const Color& color) {
    colors.assign(positions.size(), color);
}

std::string MeshData::Validate() const {
    if (indices.size() % 3 != 0)
        return Format("{0} indices is not a whole number of triangles", indices.size());
    for (uint32_t i : indices) {
        if (i >= positions.size()) return Format("index {0} is past the {1} vertices", i, positions.size());
    }
    // Optional arrays may be empty or match the vertex count exactly; nothing between is accepted.
    // The first problem found is the one returned.
    auto bad = [&](size_t n) { return n != 0 && n != positions.size(); };
    if (bad(normals.size())) return "normals do not match the vertex count";
    if (bad(uvs.size())) return "uvs do not match the vertex count";
    if (bad(colors.size())) return "colours do not match the vertex count";
    if (bad(boneIndices.size()) || boneIndices.size() != boneWeights.size())
        return "bone indices and weights do not match the vertex count";
    return {};
}

}  // namespace engine
