/*
 * Answers queries on a finished layout: the ground height and paint at a world (x, z), and a
 * digest of its content. Both lookups turn the position into a share of the terrain's side,
 * measured from the corner at origin, and clamp it, so a point outside gets the border's value.
 * The digest feeds the layout through one running hash in a fixed order, so reordering the calls
 * changes it.
 */
#include "content/park/ParkLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Content {

using engine::Vec3;
using engine::Vec4;

namespace {

// 64-bit FNV-1a: xor the byte in, then multiply. Value and Array take raw memory, so a type with
// padding or pointers would make the digest vary between equal layouts.
class Fnv {
public:
    void Bytes(const void* data, size_t count) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < count; ++i) {
            _h ^= p[i];
            _h *= 0x100000001B3ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof(T));
    }
    template <class T>
    void Array(const std::vector<T>& v) {
        // The length goes first, so that moving an element from one array to the next changes the
        // digest.
        Value(v.size());
        if (!v.empty()) Bytes(v.data(), v.size() * sizeof(T));
    }
    void Text(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t Digest() const { return _h; }

private:
    uint64_t _h = 0xCBF29CE484222325ull;
};

}  // namespace

float ParkLayout::TerrainHeight(float x, float z) const {
    if (resolution < 2) return origin.y;
    const float cells = static_cast<float>(resolution - 1);
    const float gx = engine::Clamp((x - origin.x) / size.x, 0.0f, 1.0f) * cells;
    const float gz = engine::Clamp((z - origin.z) / size.z, 0.0f, 1.0f) * cells;
    // On the far border gx equals cells; stopping at resolution - 2 keeps the neighbour ix + 1
    // inside the array, and fx becomes 1.
    const int ix = std::min(static_cast<int>(gx), resolution - 2);
    const int iz = std::min(static_cast<int>(gz), resolution - 2);
    const float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
    auto h = [&](int cx, int cz) { return heights[static_cast<size_t>(cz) * resolution + cx]; };
    const float h00 = h(ix, iz), h10 = h(ix + 1, iz), h01 = h(ix, iz + 1), h11 = h(ix + 1, iz + 1);
    // Each cell is two triangles split along the diagonal from h00 to h11, not a bilinear patch.
    const float n = fx > fz ? h00 + (h10 - h00) * fx + (h11 - h10) * fz : h00 + (h01 - h00) * fz + (h11 - h01) * fx;
    return origin.y + n * size.y;
}

Vec4 ParkLayout::SplatAt(float x, float z) const {
    if (splatResolution < 1) return Vec4(0.0f);
    // Nearest texel, no blending.
    const int u = std::clamp(static_cast<int>((x - origin.x) / size.x * static_cast<float>(splatResolution)), 0,
                             splatResolution - 1);
    const int v = std::clamp(static_cast<int>((z - origin.z) / size.z * static_cast<float>(splatResolution)), 0,
                             splatResolution - 1);
    return splat[static_cast<size_t>(v) * splatResolution + u];
}

uint64_t ParkLayout::Hash() const {
    Fnv f;
    f.Value(seed);
    f.Value(resolution);
    f.Value(origin);
    f.Value(size);
    f.Array(heights);
    f.Value(splatResolution);
    f.Array(splat);
    f.Value(detailResolution);
    f.Array(grassDensity);
    for (const TrailPoint& p : trail) {
        f.Value(p.position);
        f.Value(p.tangent);
        f.Value(p.distance);
        f.Value(p.curvature);
        f.Value(p.bankDegrees);
        f.Value(p.straight);
    }
    for (const ParkFeature& feature : features) {
        f.Text(feature.name);
        f.Value(feature.kind);
        f.Text(feature.tag);
        f.Array(feature.mesh->vertices);
        f.Array(feature.mesh->normals);
        f.Array(feature.mesh->triangles);
        f.Value(feature.position);
        f.Value(feature.rotation);
    }
    for (const ParkObstacle& o : obstacles) {
        f.Value(o.kind);
        f.Value(o.position);
        f.Value(o.radius);
        f.Value(o.height);
    }
    f.Value(start.position);
    f.Value(start.yawDegrees);
    return f.Digest();
}

}  // namespace Content
