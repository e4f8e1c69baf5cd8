#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// Procedural meshes. Every builder returns triangles that face outwards (clockwise seen from the
// front) with matching unit normals, and uvs in 0..1 unless stated.
class MeshBuilder {
public:
    // A box centred on the origin.
    static MeshData Box(const Vec3& size, const Color& color = {});
    // A flat grid in the xz plane facing +y, centred on the origin, `cellsX` by `cellsZ` quads.
    static MeshData Plane(const Vec2& size, int cellsX = 1, int cellsZ = 1, const Color& color = {});
    static MeshData Sphere(float radius, int segments = 16, int rings = 12, const Color& color = {});
    // Upright cylinder from y = 0 to y = height, capped.
    static MeshData Cylinder(float radius, float height, int segments = 12, const Color& color = {});
    // Upright cone from a base disc at y = 0 to its tip at y = height.
    static MeshData Cone(float radius, float height, int segments = 12, const Color& color = {});
    // A height field on a grid of `resolution` x `resolution` samples covering size.x by size.z
    // from the origin, with heights[z * resolution + x] in 0..1 scaled by size.y. uv spans 0..1.
    static MeshData Heightfield(int resolution, const Vec3& size, const std::vector<float>& heights);
    // A tuft of `blades` tapered blades about the origin, `height` tall. uv.y runs 0 at the root
    // to 1 at the tip (the wind shader bends by it); the colour darkens towards the root.
    static MeshData GrassTuft(int blades, float height, float width, uint32_t seed = 1);
    // A conifer: a trunk and stacked cones, coloured by vertex, its base at the origin.
    // `segments` around each tier (fewer for a far model of the same outline).
    static MeshData Conifer(float height, float radius, const Color& trunk, const Color& foliage, int segments = 9);
    // A broadleaf tree: a trunk under a crown of three overlapping blobs (one blob for `far`).
    static MeshData Broadleaf(float height, float radius, const Color& trunk, const Color& foliage, bool far = false);
    // A slender tree (birch, poplar): a pale trunk and a tall narrow crown.
    static MeshData Slender(float height, float radius, const Color& trunk, const Color& foliage, bool far = false);
    // A boulder about `radius` across, its base at the origin: a sphere pushed in and out by a
    // seeded noise, flattened below, darker at the foot.
    static MeshData Boulder(float radius, const Color& color, uint32_t seed);
    // A low bush: a squashed lumpy blob on the ground.
    static MeshData Shrub(float radius, const Color& color, uint32_t seed);

    // Adds the triangle (a, b, c) so that it faces `outward`.
    static void AddTriangleFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c, const Vec3& outward);
};

}  // namespace engine
