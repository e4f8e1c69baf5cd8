/*
 * Holds the height, density and layer lookups for terrain that is drawn, and packs float layer
 * weights into the byte map that SampleAlpha reads. Heights follow the two triangles of each grid
 * square instead of a bilinear patch. Lookups on a map too small for its resolution fall back to
 * height 0, density 0 or the first layer alone.
 */
#include "engine/render/TerrainRenderData.h"

#include <algorithm>
#include <cmath>

namespace engine {

float TerrainRenderData::SampleHeight(float x, float z) const {
    int n = heightResolution;
    if (n < 2 || heights.size() < static_cast<size_t>(n * n)) return 0.0f;
    float fx = std::clamp(x / size.x, 0.0f, 1.0f) * static_cast<float>(n - 1);
    float fz = std::clamp(z / size.z, 0.0f, 1.0f) * static_cast<float>(n - 1);
    // The last square also serves the far edge, with tx or tz at 1, so the +1 corners stay in the
    // grid.
    int x0 = std::min(static_cast<int>(fx), n - 2), z0 = std::min(static_cast<int>(fz), n - 2);
    float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    auto h = [&](int ix, int iz) { return heights[static_cast<size_t>(iz * n + ix)]; };
    // The first digit steps along x, the second along z. With only h11 at 1, the square's centre
    // gives 0.5 here, where a bilinear blend would give 0.25. Both triangle formulas agree on the
    // diagonal, so the surface has no step there.
    float h00 = h(x0, z0), h10 = h(x0 + 1, z0), h01 = h(x0, z0 + 1), h11 = h(x0 + 1, z0 + 1);
    // On the triangle under the point, split along the (x, z)-(x+1, z+1) diagonal like the drawn
    // mesh and the collision shape, so grass stands exactly on the ground the wheels touch.
    float y =
        tz >= tx ? h00 + (h11 - h01) * tx + (h01 - h00) * tz : h00 + (h10 - h00) * tx + (h11 - h10) * tz;
    return y * size.y;
}

float TerrainRenderData::SampleDetail(float x, float z) const {
    int n = detailResolution;
    if (n < 1 || detailDensity.size() < static_cast<size_t>(n * n)) return 0.0f;
    int ix = std::clamp(static_cast<int>(x / size.x * static_cast<float>(n)), 0, n - 1);
    int iz = std::clamp(static_cast<int>(z / size.z * static_cast<float>(n)), 0, n - 1);
    return detailDensity[static_cast<size_t>(iz * n + ix)];
}

Vec4 TerrainRenderData::SampleAlpha(float x, float z) const {
    int n = alphaResolution;
    if (n < 1 || alphaMap.size() < static_cast<size_t>(n * n * 4)) return Vec4(1, 0, 0, 0);
    int ix = std::clamp(static_cast<int>(x / size.x * static_cast<float>(n)), 0, n - 1);
    int iz = std::clamp(static_cast<int>(z / size.z * static_cast<float>(n)), 0, n - 1);
    size_t i = static_cast<size_t>((iz * n + ix) * 4);
    Vec4 w(alphaMap[i], alphaMap[i + 1], alphaMap[i + 2], alphaMap[i + 3]);
    float sum = w.x + w.y + w.z + w.w;
    return sum > 0.0f ? w / sum : Vec4(1, 0, 0, 0);
}

// Replaces the whole map. Surplus weights are ignored, and texels without one stay zero, which
// SampleAlpha reads as the first layer.
void TerrainRenderData::SetAlphaWeights(int resolution, const std::vector<Vec4>& weights) {
    alphaResolution = resolution;
    alphaMap.assign(static_cast<size_t>(resolution * resolution * 4), 0);
    size_t n = std::min(weights.size(), static_cast<size_t>(resolution * resolution));
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < 4; ++c) {
            // Adding 0.5 rounds to nearest: 0.5 becomes 128 and 1 becomes 255. Channels are packed
            // independently, and SampleAlpha restores a sum of 1.
            alphaMap[i * 4 + static_cast<size_t>(c)] =
                static_cast<uint8_t>(std::clamp(weights[i][c], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
}

TerrainRenderData TerrainRenderData::Flat(const Vec3& size, int resolution) {
    TerrainRenderData t;
    t.size = size;
    t.heightResolution = resolution;
    t.heights.assign(static_cast<size_t>(resolution * resolution), 0.0f);
    t.alphaResolution = 1;
    t.alphaMap = {255, 0, 0, 0};
    t.detailResolution = 1;
    t.detailDensity = {0.0f};
    return t;
}

}  // namespace engine
