/*
 * Builds a GL framebuffer from a descriptor, binds it for drawing and copies its colour to another
 * target. The constructor picks one of three layouts: a lone depth texture, multisampled
 * renderbuffers, or a single-sampled colour texture with an optional depth renderbuffer. The
 * multisampled kind has no texture for a shader to read, so its image reaches one through
 * ResolveInto. Construction and resolving both leave framebuffer 0 bound, so the caller must bind
 * a target before drawing again.
 */
#include "engine/render/RenderTarget.h"

#include <epoxy/gl.h>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace engine {

RenderTarget::RenderTarget(std::string name, const TargetDescriptor& descriptor)
    : _name(std::move(name)), _descriptor(descriptor) {
    // Checked before any GL object exists, so this throw leaves nothing to delete.
    if (_descriptor.width <= 0 || _descriptor.height <= 0) {
        throw ArgumentError(
            Format("Render target \"{0}\" has size {1} x {2}", _name, _descriptor.width, _descriptor.height));
    }
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // depthOnly wins over the other fields: colour, samples and filter go unread in this branch.
    if (_descriptor.depthOnly) {
        _depthTexture =
            Texture::Empty(_name + ".depth", _descriptor.width, _descriptor.height,
                           TextureFormat::Depth24Compare, TextureFilter::Linear, TextureWrap::Clamp);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _depthTexture->Id(), 0);
        // Without a colour attachment, some GL versions call the framebuffer incomplete unless
        // colour drawing and reading are both turned off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    } else if (_descriptor.samples > 1) {
        if (_descriptor.color) {
            glGenRenderbuffers(1, &_colorBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, _descriptor.samples,
                                             _descriptor.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, _descriptor.width,
                                             _descriptor.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
        }
        if (_descriptor.depth) {
            glGenRenderbuffers(1, &_depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
            // Depth takes the same sample count as colour, since mixed counts make the framebuffer
            // incomplete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, _descriptor.samples, GL_DEPTH_COMPONENT24,
                                             _descriptor.width, _descriptor.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
        }
    } else {
        if (_descriptor.color) {
            _color = Texture::Empty(_name + ".color", _descriptor.width, _descriptor.height,
                                    _descriptor.srgb ? TextureFormat::Srgb8Alpha8 : TextureFormat::Rgba8,
                                    _descriptor.filter, TextureWrap::Clamp);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color->Id(), 0);
        }
        if (_descriptor.depth) {
            glGenRenderbuffers(1, &_depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _descriptor.width,
                                  _descriptor.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
        }
    }
    // Asked before unbinding, because the status is that of the bound framebuffer.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw Error(Format("Render target \"{0}\" ({1} x {2}) is incomplete (status 0x{3})", _name,
                           _descriptor.width, _descriptor.height, status));
    }
}

// An id of 0 was never created. The textures are shared, so one still held elsewhere outlives the
// framebuffer.
RenderTarget::~RenderTarget() {
    if (_depthBuffer) glDeleteRenderbuffers(1, &_depthBuffer);
    if (_colorBuffer) glDeleteRenderbuffers(1, &_colorBuffer);
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
}

void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // The viewport is GL state of its own, not part of the framebuffer, so the previous target's
    // size would otherwise stay in force.
    glViewport(0, 0, _descriptor.width, _descriptor.height);
}

void RenderTarget::ResolveInto(const RenderTarget& destination) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination._fbo);
    // GL rejects a multisampled blit whose two rectangles differ in size. Depth is not copied.
    glBlitFramebuffer(0, 0, Width(), Height(), 0, 0, destination.Width(), destination.Height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Framebuffer 0 has no descriptor to take a size from, so the caller supplies it for the viewport.
void RenderTarget::BindDefault(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

}  // namespace engine
