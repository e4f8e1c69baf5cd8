/*
 * Creates 2D textures and keeps the sampling of mip-mapped ones in step with three global
 * settings. Trilinear textures from FromPixels enter a registry; each global setter stores its
 * value, then has every registered texture apply it. The calls need a current GL context, and many
 * leave their texture bound on the active unit.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine {

// Built on first use, so it does not depend on the order in which static objects are initialised.
// The pointers own nothing; the destructor removes them.
std::vector<Texture*>& Texture::Registry() {
    static std::vector<Texture*> s_textures;
    return s_textures;
}

// Only the longer side counts: 1024x512 halves ten times to reach 1, giving 11 levels.
int Texture::FullMipCount(int width, int height) {
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size /= 2) ++levels;
    return levels;
}

// A limit of 5 on a texture of 3 levels gives level 2, its smallest.
int Texture::BaseLevelFor(int limit, int levels) {
    if (limit < 0) limit = 0;
    return std::min(limit, std::max(levels - 1, 0));
}

Texture::Texture(std::string name, int width, int height, TextureFormat format)
    : _name(std::move(name)), _width(width), _height(height), _format(format) {
    glGenTextures(1, &_id);
}

Texture::~Texture() {
    auto& reg = Registry();
    reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
    if (_id) glDeleteTextures(1, &_id);
}

// Works on whichever texture is bound to GL_TEXTURE_2D, so callers bind first.
static void ApplySampling(TextureFilter filter, TextureWrap wrap, bool mips) {
    GLint wrapMode = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    GLint mag = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    GLint min = mag;
    // Only with mips: a mipmap filter on a texture that has level 0 alone would leave it
    // incomplete.
    if (mips) min = GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
}

std::shared_ptr<Texture> Texture::FromPixels(std::string name, int width, int height, const uint8_t* rgba,
                                             TextureFilter filter, TextureWrap wrap) {
    std::shared_ptr<Texture> t(new Texture(std::move(name), width, height, TextureFormat::Rgba8));
    glBindTexture(GL_TEXTURE_2D, t->_id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    bool mips = filter == TextureFilter::Trilinear;
    if (mips) {
        // Must run before the mip limit is applied, because GL generates the chain from the base
        // level downwards.
        glGenerateMipmap(GL_TEXTURE_2D);
        // ApplyMipLimit reads this count, so it has to be set first.
        t->_levels = FullMipCount(width, height);
        Registry().push_back(t.get());
        t->ApplyMipLimit();
    }
    ApplySampling(filter, wrap, mips);
    if (mips) {
        // Comes after ApplySampling, which always picks the blended mipmap filter; this puts the
        // global choice in its place.
        t->ApplyMipFilter();
        t->ApplyAnisotropy();
    }
    return t;
}

std::shared_ptr<Texture> Texture::Empty(std::string name, int width, int height, TextureFormat format,
                                        TextureFilter filter, TextureWrap wrap) {
    std::shared_ptr<Texture> t(new Texture(std::move(name), width, height, format));
    glBindTexture(GL_TEXTURE_2D, t->_id);
    if (format == TextureFormat::Rgba8 || format == TextureFormat::Srgb8Alpha8) {
        // sRGB: the hardware encodes what is drawn and decodes what is sampled, so blending and
        // filtering work on linear light.
        glTexImage2D(GL_TEXTURE_2D, 0, format == TextureFormat::Rgba8 ? GL_RGBA8 : GL_SRGB8_ALPHA8, width, height,
                     0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        if (format == TextureFormat::Depth24Compare) {
            // Hardware depth comparison: a linear filter then gives 2x2 PCF for free.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            // A lookup passes where the reference depth is at or nearer than the stored one.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    // Only level 0 has storage, so Trilinear drops to Linear. The texture stays out of the
    // registry.
    ApplySampling(filter == TextureFilter::Trilinear ? TextureFilter::Linear : filter, wrap, false);
    return t;
}

std::shared_ptr<Texture> Texture::Solid(std::string name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t px[4] = {r, g, b, a};
    // Nearest means no mips and no registration. The local array suffices, as GL copies the pixels
    // during the upload.
    return FromPixels(std::move(name), 1, 1, px, TextureFilter::Nearest, TextureWrap::Repeat);
}

// The chosen unit stays active afterwards, so later binds land on it.
void Texture::Bind(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, _id);
}

void Texture::ApplyMipLimit() const {
    glBindTexture(GL_TEXTURE_2D, _id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, BaseLevelFor(s_mipLimit, _levels));
}

void Texture::ApplyAnisotropy() const {
    if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) return;
    GLfloat most = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    glBindTexture(GL_TEXTURE_2D, _id);
    // A request for 16 on a driver that allows 8 is set as 8, while the global value keeps the 16.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(s_anisotropy, 1.0f, most));
}

void Texture::ApplyMipFilter() const {
    glBindTexture(GL_TEXTURE_2D, _id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s_mipBlend ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
}

void Texture::SetGlobalMipBlend(bool blend) {
    // Stored before the loop because ApplyMipFilter reads it; textures created later pick it up
    // too.
    s_mipBlend = blend;
    for (Texture* t : Registry()) t->ApplyMipFilter();
}

void Texture::SetGlobalAnisotropy(float samples) {
    s_anisotropy = samples < 1.0f ? 1.0f : samples;
    for (Texture* t : Registry()) t->ApplyAnisotropy();
}

void Texture::SetGlobalMipLimit(int limit) {
    // Has no upper bound here, since each texture caps the limit to its own chain in BaseLevelFor.
    s_mipLimit = limit < 0 ? 0 : limit;
    for (Texture* t : Registry()) t->ApplyMipLimit();
}

}  // namespace engine
