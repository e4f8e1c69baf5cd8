#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

enum class TextureFilter { Nearest, Linear, Trilinear };
enum class TextureWrap { Repeat, Clamp };
enum class TextureFormat { Rgba8, Srgb8Alpha8, Depth24, Depth24Compare };

// A 2D texture on the GPU.
//
// Mip-mapped colour textures obey the global mip-map limit: a limit of n skips the n largest
// levels (GL_TEXTURE_BASE_LEVEL = n), so 1 samples at half and 2 at a quarter resolution. The
// levels stay resident; changing the limit is instant and lossless. Render targets (no mips) are
// never limited.
class Texture {
public:
    // Uploads RGBA8 pixels (rows bottom to top, as GL reads them); builds mips for Trilinear.
    static std::shared_ptr<Texture> FromPixels(std::string name, int width, int height, const uint8_t* rgba,
                                               TextureFilter filter = TextureFilter::Trilinear,
                                               TextureWrap wrap = TextureWrap::Repeat);
    // An empty texture to render into.
    static std::shared_ptr<Texture> Empty(std::string name, int width, int height, TextureFormat format,
                                          TextureFilter filter = TextureFilter::Linear,
                                          TextureWrap wrap = TextureWrap::Clamp);
    // 1x1 of one colour.
    static std::shared_ptr<Texture> Solid(std::string name, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& Name() const { return _name; }
    unsigned Id() const { return _id; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    int MipLevels() const { return _levels; }
    TextureFormat Format() const { return _format; }
    void Bind(int unit) const;
    // A copy of the pixels for the CPU side of effects that read a texture once per object
    // instead of once per vertex (the grass's macro variation); null unless kept.
    const std::shared_ptr<const Image>& CpuCopy() const { return _cpuCopy; }
    void KeepCpuCopy(Image image) { _cpuCopy = std::make_shared<const Image>(std::move(image)); }

    // The texture-quality setting: how many of the largest mip levels every texture skips.
    static void SetGlobalMipLimit(int limit);
    static int GlobalMipLimit() { return s_mipLimit; }
    // Anisotropic filtering of every mip-mapped texture (1 = off), where the driver has it.
    static void SetGlobalAnisotropy(float samples);
    static float GlobalAnisotropy() { return s_anisotropy; }
    // Whether every mip-mapped texture blends its two nearest levels (trilinear) or reads the
    // nearest one (half the texel reads; seams between levels are hard to see on ground detail).
    static void SetGlobalMipBlend(bool blend);
    static bool GlobalMipBlend() { return s_mipBlend; }
    // The base level a texture with `levels` mips uses under `limit`: never past its smallest.
    static int BaseLevelFor(int limit, int levels);
    // Mip levels of a full chain for a size (1 for 1x1, 11 for 1024x1024).
    static int FullMipCount(int width, int height);

private:
    Texture(std::string name, int width, int height, TextureFormat format);
    void ApplyMipLimit() const;
    void ApplyAnisotropy() const;
    void ApplyMipFilter() const;

    std::string _name;
    unsigned _id = 0;
    int _width = 0, _height = 0, _levels = 1;
    TextureFormat _format;
    std::shared_ptr<const Image> _cpuCopy;

    // Live mip-mapped textures, so a new limit reaches each of them. Main thread only.
    static std::vector<Texture*>& Registry();
    static inline int s_mipLimit = 0;
    static inline float s_anisotropy = 1.0f;
    static inline bool s_mipBlend = true;
};

}  // namespace engine
