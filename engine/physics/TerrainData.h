#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/AlphaMap.h"

namespace engine {

// A terrain's height field and paint. The terrain occupies the box from its object's position to
// position + size: N x N height samples (N = heightmap resolution) spaced size.x / (N - 1) along x
// and size.z / (N - 1) along z, each a normalised height 0..1 scaled by size.y.
//
// Normalised positions (nx, nz) run 0..1 across the terrain along x and z.
//
// Triangles: cell (x, z) spans samples x..x+1 and z..z+1 and is split along the diagonal from
// (x, z) to (x+1, z+1), the same split the collision shape uses. Its two triangles have the
// indices 2 * (z * (N - 1) + x) + k; TriangleVertices gives their corners.
class TerrainData {
public:
    // Throws ArgumentError for a resolution below 2 or a size that is not positive.
    TerrainData(int heightmapResolution, const Vec3& size);

    int HeightmapResolution() const { return _resolution; }
    const Vec3& Size() const { return _size; }
    void SetSize(const Vec3& size);
    // Spacing of the samples along x and z, and the height scale (size.y), in metres.
    Vec3 HeightmapScale() const;

    // Normalised heights, row z, column x.
    float GetNormalizedHeight(int x, int z) const;
    // Height in metres of sample (x, z); indices are clamped to the field.
    float GetHeight(int x, int z) const;
    void SetNormalizedHeight(int x, int z, float height01);
    // All N * N normalised heights, row-major by z. Throws ArgumentError on a wrong count.
    void SetNormalizedHeights(std::vector<float> heights01);
    const std::vector<float>& NormalizedHeights() const { return _heights; }

    // Height in metres above the terrain's origin at a normalised position, on the triangles of
    // the height field (so it matches what bodies rest on). Positions are clamped to 0..1.
    float GetInterpolatedHeight(float nx, float nz) const;
    // Smooth unit normal: the sample normals (central differences) interpolated bilinearly.
    Vec3 GetInterpolatedNormal(float nx, float nz) const;
    // Corners of a triangle in the terrain's local space (origin at the terrain's corner).
    void TriangleVertices(int triangleIndex, Vec3& v0, Vec3& v1, Vec3& v2) const;
    int TriangleCount() const { return 2 * (_resolution - 1) * (_resolution - 1); }

    // Splat maps. Texture 0 holds paint layers 0..3 in its four channels.
    int AlphamapTextureCount() const { return static_cast<int>(_alphamaps.size()); }
    // Throws IndexOutOfRangeError for a missing texture.
    const AlphaMap& GetAlphamapTexture(int index) const;
    AlphaMap& GetAlphamapTexture(int index);
    void SetAlphamapTexture(int index, AlphaMap map);  // grows the list as needed
    // Weights of texture 0 at a normalised position: texel (int)(nx * width), (int)(nz * height).
    Vec4 GetAlphamapTexel(float nx, float nz) const;

    // Density of the detail objects (grass) drawn on the terrain, 0..1.
    float DetailObjectDensity() const { return _detailObjectDensity; }
    void SetDetailObjectDensity(float density) { _detailObjectDensity = density; }

    // Bumped on every change of the heights or the size, so colliders know to rebuild their shape.
    int Revision() const { return _revision; }

private:
    Vec3 SampleNormal(int x, int z) const;
    // The cell under a normalised position (clamped to the field) and the position within it, 0..1.
    void LocateCell(float nx, float nz, int& x, int& z, float& fx, float& fz) const;

    int _resolution;
    Vec3 _size;
    std::vector<float> _heights;
    std::vector<AlphaMap> _alphamaps;
    float _detailObjectDensity = 1.0f;
    int _revision = 0;
};

}  // namespace engine
