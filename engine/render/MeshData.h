#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Axis-aligned box; empty until the first point is added.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool empty = true;
    void Encapsulate(const Vec3& p);
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
};

// Mesh data on the CPU: parallel vertex arrays and a triangle index list. Normals, uvs and
// colours may be left empty (normals are then computed, uvs become 0 and colours white at upload).
// Triangles are clockwise seen from their front, the winding of the left-handed world.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    // Skinning, optional: per vertex up to four bone indices and their weights (summing to 1).
    std::vector<Vec4> boneIndices;
    std::vector<Vec4> boneWeights;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    Bounds ComputeBounds() const;
    // Area-weighted smooth normals from the triangles.
    void RecalculateNormals();
    // Fills missing uvs, colours and normals so every array has one entry per vertex.
    void CompleteAttributes();
    // Appends `other` transformed by `matrix` (normals by its rotation part), keeping its colours.
    void Append(const MeshData& other, const Mat4& matrix = Mat4(1.0f));
    void SetColor(const Color& color);
    // Empty string when consistent, otherwise what is wrong (index out of range, array sizes).
    std::string Validate() const;
};

}  // namespace engine
