#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TerrainRenderData.h"

namespace engine {

// The terrain's shadow on itself, baked once from its heights and the sun's direction: for each
// height sample, 1 where the sun reaches it and 0 where a hill stands between, with a soft edge
// that widens with the distance to the hill (as a real penumbra does). The terrain's draws read it
// from their vertices, so the shadow costs nothing per frame and the shadow map can leave the
// terrain out.
class TerrainShade {
public:
    // `towardsSun` is the direction to the sun (any length). A sun at or below the horizon shades
    // everything.
    static TerrainShade Bake(const TerrainRenderData& terrain, Vec3 towardsSun);

    bool Empty() const { return _values.empty(); }
    int Resolution() const { return _resolution; }  // baked samples per side
    const Vec3& SunDirection() const { return _sun; }
    // The value at grid index (x, z) of the height field.
    float At(int x, int z) const;
    // Bilinear between the samples at a terrain-space point; 1 when nothing was baked.
    float Sample(float x, float z) const;

private:
    float Baked(int x, int z) const;

    int _heightResolution = 0;
    int _resolution = 0;
    Vec3 _size{0.0f};
    Vec3 _sun{0.0f, 1.0f, 0.0f};
    std::vector<float> _values;  // row z-major, as the heights
};

}  // namespace engine
