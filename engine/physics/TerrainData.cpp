/*
 * Keeps a grid of normalised heights with its size and paint maps, and answers height, normal and
 * triangle queries on it. Position queries first go through LocateCell, which picks a cell and the
 * fractions inside it, and then blend that cell's corner samples. Heights are stored unscaled and
 * multiplied by size.y on reading, so a resize needs no rewrite of the samples. Successful changes
 * to size or heights raise the revision; paint changes leave it alone.
 */
#include "engine/physics/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"

namespace engine {

TerrainData::TerrainData(int heightmapResolution, const Vec3& size) : _resolution(heightmapResolution), _size(size) {
    // At least one cell must exist: the spacing divides by N - 1, and LocateCell clamps to N - 2.
    if (heightmapResolution < 2) {
        throw ArgumentError("A terrain needs a heightmap resolution of at least 2, not " +
                            std::to_string(heightmapResolution));
    }
    SetSize(size);
    _heights.assign(static_cast<size_t>(_resolution) * _resolution, 0.0f);
}

void TerrainData::SetSize(const Vec3& size) {
    // Written as a negated test so that a NaN component is rejected too; the old size stays in
    // place on a throw.
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f)) {
        throw ArgumentError("A terrain's size must be positive on every axis");
    }
    _size = size;
    ++_revision;
}

Vec3 TerrainData::HeightmapScale() const {
    return Vec3(_size.x / static_cast<float>(_resolution - 1), _size.y, _size.z / static_cast<float>(_resolution - 1));
}

float TerrainData::GetNormalizedHeight(int x, int z) const {
    x = std::clamp(x, 0, _resolution - 1);
    z = std::clamp(z, 0, _resolution - 1);
    return _heights[static_cast<size_t>(z) * _resolution + x];
}

float TerrainData::GetHeight(int x, int z) const { return GetNormalizedHeight(x, z) * _size.y; }

void TerrainData::SetNormalizedHeight(int x, int z, float height01) {
    // Writes outside the field are dropped, whereas reads clamp to the border sample.
    if (x < 0 || z < 0 || x >= _resolution || z >= _resolution) return;
    _heights[static_cast<size_t>(z) * _resolution + x] = height01;
    ++_revision;
}

void TerrainData::SetNormalizedHeights(std::vector<float> heights01) {
    size_t expected = static_cast<size_t>(_resolution) * _resolution;
    if (heights01.size() != expected) {
        throw ArgumentError("A terrain of resolution " + std::to_string(_resolution) + " needs " +
                            std::to_string(expected) + " heights, not " + std::to_string(heights01.size()));
    }
    _heights = std::move(heights01);
    // One bump covers the whole field, while setting samples singly bumps once for each.
    ++_revision;
}

void TerrainData::LocateCell(float nx, float nz, int& x, int& z, float& fx, float& fz) const {
    const float cells = static_cast<float>(_resolution - 1);
    float gx = std::clamp(nx, 0.0f, 1.0f) * cells;
    float gz = std::clamp(nz, 0.0f, 1.0f) * cells;
    // The far edge belongs to the last cell: with N = 5 and nx = 1, gx is 4, x becomes 3 and fx is
    // 1, so x + 1 remains a valid sample.
    x = std::min(static_cast<int>(gx), _resolution - 2);
    z = std::min(static_cast<int>(gz), _resolution - 2);
    fx = gx - static_cast<float>(x);
    fz = gz - static_cast<float>(z);
}

float TerrainData::GetInterpolatedHeight(float nx, float nz) const {
    int x, z;
    float fx, fz;
    LocateCell(nx, nz, x, z, fx, fz);
    float h00 = GetHeight(x, z);
    float h10 = GetHeight(x + 1, z);
    float h01 = GetHeight(x, z + 1);
    float h11 = GetHeight(x + 1, z + 1);
    // The cell is split along (x, z)-(x+1, z+1); each half is a plane through its three corners.
    if (fz >= fx) return h00 + fz * (h01 - h00) + fx * (h11 - h01);
    return h00 + fx * (h10 - h00) + fz * (h11 - h10);
}

Vec3 TerrainData::SampleNormal(int x, int z) const {
    Vec3 scale = HeightmapScale();
    // Border samples use a one-sided difference, so the divisor spans one cell there and two
    // inside.
    int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, _resolution - 1);
    int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, _resolution - 1);
    float dhdx = (GetHeight(x1, z) - GetHeight(x0, z)) / (static_cast<float>(x1 - x0) * scale.x);
    float dhdz = (GetHeight(x, z1) - GetHeight(x, z0)) / (static_cast<float>(z1 - z0) * scale.z);
    // The surface y = h(x, z) has the upward normal (-dh/dx, 1, -dh/dz).
    return Vec3(-dhdx, 1.0f, -dhdz);
}

Vec3 TerrainData::GetInterpolatedNormal(float nx, float nz) const {
    int x, z;
    float fx, fz;
    LocateCell(nx, nz, x, z, fx, fz);
    // The four weights sum to 1 and each sample normal has y = 1, so the blend cannot have zero
    // length when normalised.
    Vec3 n = SampleNormal(x, z) * ((1 - fx) * (1 - fz)) + SampleNormal(x + 1, z) * (fx * (1 - fz)) +
             SampleNormal(x, z + 1) * ((1 - fx) * fz) + SampleNormal(x + 1, z + 1) * (fx * fz);
    return glm::normalize(n);
}

void TerrainData::TriangleVertices(int triangleIndex, Vec3& v0, Vec3& v1, Vec3& v2) const {
    const int cellsPerRow = _resolution - 1;
    // With N = 5, triangle 13 is in cell 6, at x = 2, z = 1; being odd, it has corners (2, 1), (3,
    // 2), (3, 1).
    int cell = triangleIndex / 2;
    int x = cell % cellsPerRow;
    int z = cell / cellsPerRow;
    Vec3 s = HeightmapScale();
    auto at = [&](int ix, int iz) {
        return Vec3(static_cast<float>(ix) * s.x, GetHeight(ix, iz), static_cast<float>(iz) * s.z);
    };
    v0 = at(x, z);
    // Both corner orders wind the same way, so (v1 - v0) x (v2 - v0) points up.
    if (triangleIndex % 2 == 0) {
        v1 = at(x, z + 1);
        v2 = at(x + 1, z + 1);
    } else {
        v1 = at(x + 1, z + 1);
        v2 = at(x + 1, z);
    }
}

const AlphaMap& TerrainData::GetAlphamapTexture(int index) const {
    if (index < 0 || index >= AlphamapTextureCount()) {
        throw IndexOutOfRangeError("The terrain has no alpha map texture " + std::to_string(index));
    }
    return _alphamaps[index];
}

AlphaMap& TerrainData::GetAlphamapTexture(int index) {
    return const_cast<AlphaMap&>(static_cast<const TerrainData&>(*this).GetAlphamapTexture(index));
}

void TerrainData::SetAlphamapTexture(int index, AlphaMap map) {
    if (index < 0) throw IndexOutOfRangeError("Alpha map texture index " + std::to_string(index) + " is negative");
    // Growing fills skipped slots with default maps and may move the list, which invalidates
    // references obtained earlier.
    if (index >= AlphamapTextureCount()) _alphamaps.resize(static_cast<size_t>(index) + 1);
    _alphamaps[index] = std::move(map);
}

Vec4 TerrainData::GetAlphamapTexel(float nx, float nz) const {
    if (_alphamaps.empty()) return Vec4(0.0f);
    const AlphaMap& map = _alphamaps[0];
    return map.GetPixel(static_cast<int>(nx * static_cast<float>(map.Width())),
                        static_cast<int>(nz * static_cast<float>(map.Height())));
}

}  // namespace engine
