#include "engine/render/TerrainShade.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// How wide the soft edge is: a point whose ray to the sun passes this many metres per metre of
// distance above (or below) the ground is fully lit (or fully shaded).
constexpr float kPenumbraSlope = 0.06f;
// The march's longest reach (m): farther hills are faded into the haze anyway.
constexpr float kMaxReach = 400.0f;

}  // namespace

TerrainShade TerrainShade::Bake(const TerrainRenderData& terrain, Vec3 towardsSun) {
    TerrainShade shade;
    const int n = terrain.heightResolution;
    if (n < 2 || terrain.heights.size() < static_cast<size_t>(n * n)) return shade;
    // Large fields bake every other sample: the soft edges span metres, and the march is the
    // start-up's cost.
    const int stride = n > 257 ? 2 : 1;
    const int m = (n - 1) / stride + 1;
    shade._heightResolution = n;
    shade._resolution = m;
    shade._size = terrain.size;
    const float len = glm::length(towardsSun);
    shade._sun = len > 1e-6f ? towardsSun / len : Vec3(0.0f, 1.0f, 0.0f);
    shade._values.assign(static_cast<size_t>(m * m), 1.0f);
    const Vec3 sun = shade._sun;
    const float across = std::sqrt(sun.x * sun.x + sun.z * sun.z);
    if (sun.y <= 0.0f) {
        std::fill(shade._values.begin(), shade._values.end(), 0.0f);
        return shade;
    }
    if (across < 1e-4f) return shade;  // the sun overhead: nothing stands between

    const float cell = terrain.size.x / static_cast<float>(n - 1);
    const float cellZ = terrain.size.z / static_cast<float>(n - 1);
    const Vec2 dir(sun.x / across, sun.z / across);
    const float rise = sun.y / across;  // metres up per metre along the ground
    const float top = *std::max_element(terrain.heights.begin(), terrain.heights.end()) * terrain.size.y;
    auto height = [&](float x, float z) {
        // Bilinear in grid units; outside the field the ray has left every hill.
        float fx = x / cell, fz = z / cellZ;
        int x0 = static_cast<int>(fx), z0 = static_cast<int>(fz);
        x0 = std::clamp(x0, 0, n - 2);
        z0 = std::clamp(z0, 0, n - 2);
        float tx = std::clamp(fx - static_cast<float>(x0), 0.0f, 1.0f), tz = std::clamp(fz - static_cast<float>(z0), 0.0f, 1.0f);
        const float* row0 = &terrain.heights[static_cast<size_t>(z0 * n + x0)];
        const float* row1 = row0 + n;
        float a = row0[0] + (row0[1] - row0[0]) * tx;
        float b = row1[0] + (row1[1] - row1[0]) * tx;
        return (a + (b - a) * tz) * terrain.size.y;
    };
    // The march steps grow with the distance: near hills need fine steps, far ones only their
    // crests. Each step's clearance over distance gives the softness.
    const float firstStep = std::min(cell, cellZ);
    for (int sz = 0; sz < m; ++sz) {
        for (int sx = 0; sx < m; ++sx) {
            const int x = std::min(sx * stride, n - 1), z = std::min(sz * stride, n - 1);
            const float h = terrain.heights[static_cast<size_t>(z * n + x)] * terrain.size.y;
            const float px = static_cast<float>(x) * cell, pz = static_cast<float>(z) * cellZ;
            float least = kPenumbraSlope;
            float t = firstStep;
            while (t < kMaxReach) {
                const float qx = px + dir.x * t, qz = pz + dir.y * t;
                if (qx < 0.0f || qz < 0.0f || qx > terrain.size.x || qz > terrain.size.z) break;
                const float ray = h + rise * t;
                if (ray > top) break;
                least = std::min(least, (ray - height(qx, qz)) / t);
                if (least <= -kPenumbraSlope) break;
                t += std::max(firstStep, t * 0.08f);
            }
            shade._values[static_cast<size_t>(sz * m + sx)] =
                std::clamp(0.5f + 0.5f * least / kPenumbraSlope, 0.0f, 1.0f);
        }
    }
    return shade;
}

float TerrainShade::Baked(int x, int z) const {
    x = std::clamp(x, 0, _resolution - 1);
    z = std::clamp(z, 0, _resolution - 1);
    return _values[static_cast<size_t>(z * _resolution + x)];
}

float TerrainShade::At(int x, int z) const {
    if (_values.empty()) return 1.0f;
    const float f = 1.0f / static_cast<float>(std::max(_heightResolution - 1, 1));
    return Sample(static_cast<float>(x) * f * _size.x, static_cast<float>(z) * f * _size.z);
}

float TerrainShade::Sample(float x, float z) const {
    if (_values.empty()) return 1.0f;
    const float fx = std::clamp(x / _size.x, 0.0f, 1.0f) * static_cast<float>(_resolution - 1);
    const float fz = std::clamp(z / _size.z, 0.0f, 1.0f) * static_cast<float>(_resolution - 1);
    const int x0 = std::min(static_cast<int>(fx), _resolution - 2), z0 = std::min(static_cast<int>(fz), _resolution - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    const float a = Baked(x0, z0) + (Baked(x0 + 1, z0) - Baked(x0, z0)) * tx;
    const float b = Baked(x0, z0 + 1) + (Baked(x0 + 1, z0 + 1) - Baked(x0, z0 + 1)) * tx;
    return a + (b - a) * tz;
}

}  // namespace engine
