#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A terrain's shape and paint, in the terrain's own space: x and z from 0 to size.x and size.z,
// heights from 0 to size.y.
struct TerrainRenderData {
    Vec3 size{100.0f, 20.0f, 100.0f};  // (m)
    int heightResolution = 0;          // samples per side
    std::vector<float> heights;        // 0..1, row z-major: heights[z * resolution + x]
    int alphaResolution = 0;           // splat map texels per side
    std::vector<uint8_t> alphaMap;     // RGBA weights of the four ground layers per texel
    int detailResolution = 0;          // detail-density cells per side
    std::vector<float> detailDensity;  // 0..1 grass density per cell

    // Height (m) at a local point on the height field's triangles; clamped to the edges.
    float SampleHeight(float x, float z) const;
    // Detail density of the cell under a local point.
    float SampleDetail(float x, float z) const;
    // Layer weights (0..1, summing to 1 where painted) at a local point, nearest texel.
    Vec4 SampleAlpha(float x, float z) const;
    // Packs layer weights (0..1 per channel, row z-major, resolution x resolution) into alphaMap,
    // as the collision terrain's alpha map holds them.
    void SetAlphaWeights(int resolution, const std::vector<Vec4>& weights);
    // A flat terrain of one layer and no grass, for tests and empty scenes.
    static TerrainRenderData Flat(const Vec3& size, int resolution = 33);
};

}  // namespace engine
