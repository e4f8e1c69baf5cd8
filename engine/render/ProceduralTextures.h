#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace engine {

class Texture;

enum class GroundLayer { Grass, Dirt, Rock, Forest };

// The textures the game generates at start instead of shipping: ground layers for the terrain's
// splat map, the cloud noise the sky and the cloud shadows share, the grass macro variation.
// All of them tile seamlessly and depend only on their size and seed.
class ProceduralTextures {
public:
    // Tileable fractal value noise in 0..1; `cells` lattice cells across the first octave.
    static std::vector<float> TileableNoise(int size, int cells, int octaves, uint32_t seed);

    static Image Ground(GroundLayer layer, int size = 256, uint32_t seed = 1);
    // Wooden boards running along v, four across u, for ramps and decks.
    static Image Planks(int size = 256, uint32_t seed = 13);
    // Cloud density in the red channel (also copied to green and blue), alpha 255.
    static Image Clouds(int size = 256, uint32_t seed = 7);
    // Broad brightness patches around mid-grey, for the grass's macro variation.
    static Image MacroVariation(int size = 128, uint32_t seed = 11);

    static std::shared_ptr<Texture> Upload(const char* name, const Image& image);
};

}  // namespace engine
