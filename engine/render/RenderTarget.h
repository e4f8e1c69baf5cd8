#pragma once

#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// What a render target is made of; the camera target's descriptor is handed to render passes.
struct TargetDescriptor {
    int width = 0;
    int height = 0;
    bool color = true;       // an RGBA8 colour texture
    bool depth = false;      // a depth buffer (a sampleable depth texture when depthOnly)
    bool depthOnly = false;  // no colour: a shadow map, compared in the shader
    TextureFilter filter = TextureFilter::Linear;
    bool srgb = false;  // an sRGB colour buffer (linear light in, encoded in memory)
    int samples = 0;    // > 1: multisampled colour and depth buffers (no textures; resolve with ResolveInto)
    bool operator==(const TargetDescriptor&) const = default;
};

// A framebuffer with its attachments.
class RenderTarget {
public:
    RenderTarget(std::string name, const TargetDescriptor& descriptor);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    const std::string& Name() const { return _name; }
    const TargetDescriptor& Descriptor() const { return _descriptor; }
    int Width() const { return _descriptor.width; }
    int Height() const { return _descriptor.height; }
    const std::shared_ptr<Texture>& ColorTexture() const { return _color; }
    const std::shared_ptr<Texture>& DepthTexture() const { return _depthTexture; }

    // Binds for drawing and sets the viewport to the whole target.
    void Bind() const;
    unsigned Framebuffer() const { return _fbo; }

    // Copies the colour into `destination` (of the same size), resolving the samples.
    void ResolveInto(const RenderTarget& destination) const;
    // The window's own framebuffer, with the given size.
    static void BindDefault(int width, int height);

private:
    std::string _name;
    TargetDescriptor _descriptor;
    unsigned _fbo = 0;
    unsigned _depthBuffer = 0;
    unsigned _colorBuffer = 0;
    std::shared_ptr<Texture> _color;
    std::shared_ptr<Texture> _depthTexture;
};

}  // namespace engine
