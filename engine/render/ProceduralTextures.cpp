/*
 * Generates texture images from layered value noise. Hashed lattice values are interpolated into
 * wrapping noise, octaves of it are summed into a float field, and one or two fields are then
 * mapped to RGBA bytes as a colour blend or as grey. The images are made on the CPU, and creating
 * a texture from one is a separate last step.
 */
#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// Hashes a lattice corner to a fixed value from 0 to just under 1. The arithmetic is unsigned, so
// overflow wraps in a defined way.
float Lattice(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffU) / 16777216.0f;
}

float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise on a lattice of `period` cells that wraps, so the texture tiles.
float PeriodicNoise(float x, float y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
    // C++ remainders can be negative, hence the second step: with a period of 4, -1 becomes 3. A
    // corner at 4 becomes 0, which joins the right edge to the left.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    float a = Lattice(wrap(x0), wrap(y0), seed), b = Lattice(wrap(x0 + 1), wrap(y0), seed);
    float c = Lattice(wrap(x0), wrap(y0 + 1), seed), d = Lattice(wrap(x0 + 1), wrap(y0 + 1), seed);
    // Blends along x on the cell's two rows, then between those results along y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

uint8_t ToByte(float v) {
    // Adding 0.5 rounds to the nearest byte instead of truncating: 0.5 gives 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// `detail` is the weight of b against a in the blend from dark to light. Both fields need size *
// size values, since a's length drives the loop and b is read at the same index.
Image Tint(int size, const std::vector<float>& a, const std::vector<float>& b, const Color& dark,
           const Color& light, float detail) {
    Image img{size, size, std::vector<uint8_t>(static_cast<size_t>(size * size * 4))};
    for (size_t i = 0; i < a.size(); ++i) {
        float t = std::clamp(a[i] * (1.0f - detail) + b[i] * detail, 0.0f, 1.0f);
        img.rgba[i * 4 + 0] = ToByte(dark.r + (light.r - dark.r) * t);
        img.rgba[i * 4 + 1] = ToByte(dark.g + (light.g - dark.g) * t);
        img.rgba[i * 4 + 2] = ToByte(dark.b + (light.b - dark.b) * t);
        img.rgba[i * 4 + 3] = 255;
    }
    return img;
}

Image Grey(int size, const std::vector<float>& values) {
    Image img{size, size, std::vector<uint8_t>(static_cast<size_t>(size * size * 4))};
    for (size_t i = 0; i < values.size(); ++i) {
        uint8_t v = ToByte(values[i]);
        img.rgba[i * 4 + 0] = img.rgba[i * 4 + 1] = img.rgba[i * 4 + 2] = v;
        img.rgba[i * 4 + 3] = 255;
    }
    return img;
}

}  // namespace

// Each octave doubles the lattice period and halves the amplitude. Whole periods fit the image at
// every octave, which keeps the sum tileable. `octaves` must be at least 1, or the final division
// would be by zero.
std::vector<float> ProceduralTextures::TileableNoise(int size, int cells, int octaves, uint32_t seed) {
    std::vector<float> out(static_cast<size_t>(size * size), 0.0f);
    float norm = 0.0f;
    for (int o = 0, period = cells; o < octaves; ++o, period *= 2) {
        float amplitude = std::pow(0.5f, static_cast<float>(o));
        norm += amplitude;
        // Lattice cells per pixel: 4 cells over 256 pixels make a cell 64 pixels wide.
        float scale = static_cast<float>(period) / static_cast<float>(size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                out[static_cast<size_t>(y * size + x)] +=
                    amplitude * PeriodicNoise(static_cast<float>(x) * scale, static_cast<float>(y) * scale,
                                              period, seed + static_cast<uint32_t>(o) * 101u);
            }
        }
    }
    // Four octaves add up to 1.875 in amplitude; dividing by that brings the sum back to 0..1.
    for (float& v : out) v /= norm;
    return out;
}

// Every layer blends a broad and a fine field between its own two colours. The differing seed
// offsets stop layers made from one seed from repeating the same pattern.
Image ProceduralTextures::Ground(GroundLayer layer, int size, uint32_t seed) {
    switch (layer) {
        case GroundLayer::Grass: {
            auto broad = TileableNoise(size, 4, 4, seed);
            auto fine = TileableNoise(size, 64, 2, seed + 17);
            return Tint(size, broad, fine, {0.17f, 0.27f, 0.10f, 1}, {0.37f, 0.46f, 0.20f, 1}, 0.55f);
        }
        case GroundLayer::Dirt: {
            auto broad = TileableNoise(size, 8, 4, seed + 3);
            auto fine = TileableNoise(size, 96, 2, seed + 23);
            return Tint(size, broad, fine, {0.28f, 0.19f, 0.11f, 1}, {0.50f, 0.37f, 0.23f, 1}, 0.6f);
        }
        case GroundLayer::Rock: {
            auto broad = TileableNoise(size, 6, 5, seed + 5);
            auto fine = TileableNoise(size, 32, 3, seed + 29);
            // Ridged: 1 - |2n - 1| turns the noise's mid-values into crack-like seams.
            for (float& v : fine) v = 1.0f - std::abs(2.0f * v - 1.0f);
            return Tint(size, broad, fine, {0.18f, 0.17f, 0.16f, 1}, {0.45f, 0.43f, 0.40f, 1}, 0.65f);
        }
        case GroundLayer::Forest: {
            auto broad = TileableNoise(size, 8, 4, seed + 7);
            auto fine = TileableNoise(size, 48, 3, seed + 31);
            return Tint(size, broad, fine, {0.14f, 0.11f, 0.06f, 1}, {0.34f, 0.28f, 0.14f, 1}, 0.65f);
        }
    }
    // Reached only for a value outside the enumerators.
    return {};
}

Image ProceduralTextures::Planks(int size, uint32_t seed) {
    // Grain: noise stretched along the boards (v), dark seams between boards across u.
    auto grain = TileableNoise(size, 4, 4, seed);
    auto fine = TileableNoise(size, 48, 2, seed + 41);
    const int boards = 4;
    std::vector<float> v(static_cast<size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The broad noise read along a stretched row makes streaks running with the board.
            float g = grain[static_cast<size_t>((y / 8) * size + x)];
            // Position across the current board, from 0 to 1. At size 256 a board is 64 pixels
            // wide, and its pixels 0 to 2, 62 and 63 fall within 0.04 of an edge and are darkened
            // to 0.35.
            float seam = std::fmod(static_cast<float>(x * boards) / static_cast<float>(size), 1.0f);
            float edge = std::min(seam, 1.0f - seam) < 0.04f ? 0.35f : 1.0f;
            v[static_cast<size_t>(y * size + x)] = (0.55f * g + 0.45f * fine[static_cast<size_t>(y * size + x)]) * edge;
        }
    }
    return Tint(size, v, fine, {0.30f, 0.20f, 0.12f, 1}, {0.62f, 0.46f, 0.30f, 1}, 0.15f);
}

Image ProceduralTextures::Clouds(int size, uint32_t seed) {
    // Six octaves from 4 cells double the period up to 128, giving large shapes with fine edges.
    return Grey(size, TileableNoise(size, 4, 6, seed));
}

Image ProceduralTextures::MacroVariation(int size, uint32_t seed) {
    return Grey(size, TileableNoise(size, 3, 4, seed));
}

std::shared_ptr<Texture> ProceduralTextures::Upload(const char* name, const Image& image) {
    // Repeat wrapping lets tiling images continue across their borders. The texture is also handed
    // the image as its CPU copy.
    auto t = Texture::FromPixels(name, image.width, image.height, image.rgba.data(), TextureFilter::Trilinear,
                                 TextureWrap::Repeat);
    t->KeepCpuCopy(image);
    return t;
}

}  // namespace engine
