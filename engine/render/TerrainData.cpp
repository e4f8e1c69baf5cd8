/*
 * Answers point queries on a terrain's square grids and scatters grass over it from the detail
 * densities. Height is blended between four samples, while density and layer weights come from the
 * single cell under the point. ScatterGrass threads one random state through the cells row by row,
 * stands each tuft on SampleHeight, then shuffles by random key and cuts to the cap. Equal terrain
 * and settings therefore give equal tufts.
 */
#include "engine/render/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Each step can be undone (xor-shifts and odd multipliers), so different inputs give different
// outputs. Zero maps to zero, which is why Unit adds a constant before mixing.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Advances `state` and returns a value in [0, 1). The low 24 bits fit a float exactly, so the
// largest result is 16777215/16777216 and 1 is never reached.
float Unit(uint32_t& state) {
    state = Mix(state + 0x9e3779b9U);
    return static_cast<float>(state & 0xffffffU) / 16777216.0f;
}

}  // namespace

float TerrainData::SampleHeight(float x, float z) const {
    int n = heightResolution;
    if (n < 2 || heights.size() < static_cast<size_t>(n * n)) return 0.0f;
    float fx = std::clamp(x / size.x, 0.0f, 1.0f) * static_cast<float>(n - 1);
    float fz = std::clamp(z / size.z, 0.0f, 1.0f) * static_cast<float>(n - 1);
    // Stopping at n - 2 keeps the +1 neighbour inside the grid: at the far edge with n = 33, fx is
    // 32, so x0 becomes 31 and tx becomes 1.
    int x0 = std::min(static_cast<int>(fx), n - 2), z0 = std::min(static_cast<int>(fz), n - 2);
    float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    auto h = [&](int ix, int iz) { return heights[static_cast<size_t>(iz * n + ix)]; };
    float a = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx;
    float b = h(x0, z0 + 1) + (h(x0 + 1, z0 + 1) - h(x0, z0 + 1)) * tx;
    return (a + (b - a) * tz) * size.y;
}

float TerrainData::SampleDetail(float x, float z) const {
    int n = detailResolution;
    if (n < 1 || detailDensity.size() < static_cast<size_t>(n * n)) return 0.0f;
    // With 4 cells over 100 m, x = 60 gives 2.4 and so cell 2; x = 100 gives 4, which the clamp
    // brings back to 3.
    int ix = std::clamp(static_cast<int>(x / size.x * static_cast<float>(n)), 0, n - 1);
    int iz = std::clamp(static_cast<int>(z / size.z * static_cast<float>(n)), 0, n - 1);
    return detailDensity[static_cast<size_t>(iz * n + ix)];
}

Vec4 TerrainData::SampleAlpha(float x, float z) const {
    int n = alphaResolution;
    if (n < 1 || alphaMap.size() < static_cast<size_t>(n * n * 4)) return Vec4(1, 0, 0, 0);
    int ix = std::clamp(static_cast<int>(x / size.x * static_cast<float>(n)), 0, n - 1);
    int iz = std::clamp(static_cast<int>(z / size.z * static_cast<float>(n)), 0, n - 1);
    size_t i = static_cast<size_t>((iz * n + ix) * 4);
    Vec4 w(alphaMap[i], alphaMap[i + 1], alphaMap[i + 2], alphaMap[i + 3]);
    // The weights are still bytes here, so dividing by their sum also scales them: 128, 64, 64, 0
    // becomes 0.5, 0.25, 0.25, 0. An unpainted texel counts as all first layer.
    float sum = w.x + w.y + w.z + w.w;
    return sum > 0.0f ? w / sum : Vec4(1, 0, 0, 0);
}

TerrainData TerrainData::Flat(const Vec3& size, int resolution) {
    TerrainData t;
    t.size = size;
    t.heightResolution = resolution;
    t.heights.assign(static_cast<size_t>(resolution * resolution), 0.0f);
    t.alphaResolution = 1;
    t.alphaMap = {255, 0, 0, 0};
    t.detailResolution = 1;
    t.detailDensity = {0.0f};
    return t;
}

std::vector<GrassTuft> ScatterGrass(const TerrainData& terrain, const GrassSettings& settings) {
    struct Keyed {
        uint32_t key;
        GrassTuft tuft;
    };
    std::vector<Keyed> out;
    int n = terrain.detailResolution;
    if (n < 1 || terrain.detailDensity.size() < static_cast<size_t>(n * n)) return {};
    float cellX = terrain.size.x / static_cast<float>(n), cellZ = terrain.size.z / static_cast<float>(n);
    float perCell = settings.tuftsPerSquareMetre * cellX * cellZ;
    uint32_t state = Mix(settings.seed * 7919u + 1u);
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            float density = std::clamp(terrain.detailDensity[static_cast<size_t>(z * n + x)], 0.0f, 1.0f);
            // Whole tufts plus one more with the chance of the fraction: the expected count is
            // exact and the pattern has no stripes where the density crosses an integer.
            float expected = perCell * density;
            int count = static_cast<int>(expected);
            // An expected 2.4 tufts gives 2, or 3 with a chance of 0.4. This draw happens even in
            // empty cells.
            if (Unit(state) < expected - static_cast<float>(count)) ++count;
            for (int i = 0; i < count; ++i) {
                GrassTuft t{};
                // The order of the draws is part of the result: adding or moving one changes the
                // tufts a seed gives.
                float px = (static_cast<float>(x) + Unit(state)) * cellX;
                float pz = (static_cast<float>(z) + Unit(state)) * cellZ;
                t.position = Vec3(px, terrain.SampleHeight(px, pz), pz);
                t.scale = settings.minScale + (settings.maxScale - settings.minScale) * Unit(state);
                t.yaw = Unit(state) * 2.0f * kPi;
                t.tint = Unit(state);
                t.phase = Unit(state) * 2.0f * kPi;
                // Derived from the state without advancing it, so the key costs no draw.
                uint32_t key = Mix(state ^ 0x5bd1e995U);
                out.push_back({key, t});
            }
        }
    }
    // Stable, so tufts with equal keys keep their scatter order.
    std::stable_sort(out.begin(), out.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    // Cutting after the shuffle thins the whole terrain; cutting before it would strip the rows of
    // highest z.
    if (out.size() > static_cast<size_t>(std::max(settings.maxTufts, 0))) out.resize(static_cast<size_t>(settings.maxTufts));
    std::vector<GrassTuft> tufts;
    tufts.reserve(out.size());
    for (const Keyed& k : out) tufts.push_back(k.tuft);
    return tufts;
}

}  // namespace engine
