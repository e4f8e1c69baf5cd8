#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A terrain's shape and paint, in the terrain's own space: x and z from 0 to size.x and size.z,
// heights from 0 to size.y.
struct TerrainData {
    Vec3 size{100.0f, 20.0f, 100.0f};  // (m)
    int heightResolution = 0;          // samples per side
    std::vector<float> heights;        // 0..1, row z-major: heights[z * resolution + x]
    int alphaResolution = 0;           // splat map texels per side
    std::vector<uint8_t> alphaMap;     // RGBA weights of the four ground layers per texel
    int detailResolution = 0;          // detail-density cells per side
    std::vector<float> detailDensity;  // 0..1 grass density per cell

    // Bilinear height (m) at a local point; clamped to the edges.
    float SampleHeight(float x, float z) const;
    // Detail density of the cell under a local point.
    float SampleDetail(float x, float z) const;
    // Layer weights (0..1, summing to 1 where painted) at a local point, nearest texel.
    Vec4 SampleAlpha(float x, float z) const;
    // A flat terrain of one layer and no grass, for tests and empty scenes.
    static TerrainData Flat(const Vec3& size, int resolution = 33);
};

struct GrassSettings {
    float tuftsPerSquareMetre = 3.0f;   // at detail density 1 and full grass density
    int maxTufts = 60000;               // cap on the candidates scattered
    float minScale = 0.7f;              // tuft size range (multiplies the tuft mesh)
    float maxScale = 1.3f;
    float drawDistance = 70.0f;         // tufts shrink away towards this distance (m)
    float tuftHeight = 0.35f;           // tuft mesh height at scale 1 (m)
    Color baseColor{0.20f, 0.34f, 0.09f, 1.0f};
    Color tipColor{0.52f, 0.64f, 0.24f, 1.0f};
    Vec2 windDirection{0.8f, 0.6f};     // world xz
    float windSway = 0.25f;             // tip displacement per metre of height at a full gust (m/m)
    float windRate = 1.6f;              // gust phase rate (rad/s)
    uint32_t seed = 1;
};

// One grass tuft: position in terrain space, scale, yaw, tint, wind phase.
struct GrassTuft {
    Vec3 position;
    float scale;
    float yaw;
    float tint;
    float phase;
};

// Scatters tufts over the terrain from its detail density. The result is in a shuffled order, so
// any prefix is an even thinning of the whole: drawing the first density x count tufts is how the
// grass-density setting takes effect without scattering again.
std::vector<GrassTuft> ScatterGrass(const TerrainData& terrain, const GrassSettings& settings);

}  // namespace engine
