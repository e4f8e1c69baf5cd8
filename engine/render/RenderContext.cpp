/*
 * Serves render passes during one camera's frame and prints the renderer's per-pass counts as a
 * table. Renderer::Render opens the frame with BeginCamera, queued passes then borrow pooled
 * targets and blit between them, and EndCamera returns the targets after the passes' cleanup. The
 * pool outlives the frame, while globals, statistics and the default blit material belong to the
 * Renderer. Blits leave their GL state and bindings changed, so the Renderer binds its own target
 * again after running passes.
 */
#include "engine/render/RenderContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

const char* FramePassName(FramePass pass) {
    switch (pass) {
        case FramePass::Shadow: return "shadow";
        case FramePass::Terrain: return "terrain";
        case FramePass::Opaque: return "opaque";
        case FramePass::Instanced: return "instanced";
        case FramePass::Grass: return "grass";
        case FramePass::Sky: return "sky";
        case FramePass::Transparent: return "transparent";
        case FramePass::Post: return "post";
        case FramePass::Count: break;
    }
    return "?";
}

std::string FormatPassTable(const FrameStats& stats, const std::vector<double>* milliseconds,
                            const std::vector<double>* cpuMilliseconds) {
    // A vector shorter than the pass count drops its column instead of being read past its end,
    // and CPU times appear only beside the first time column.
    const bool timed = milliseconds && milliseconds->size() >= static_cast<size_t>(kFramePassCount);
    const bool cpu = timed && cpuMilliseconds && cpuMilliseconds->size() >= static_cast<size_t>(kFramePassCount);
    std::string out = timed ? (cpu ? "  pass          draws  triangles     ms cpu ms\n" : "  pass          draws  triangles     ms\n")
                            : "  pass          draws  triangles\n";
    char line[96];
    double total = 0.0, cpuTotal = 0.0;
    for (int i = 0; i < kFramePassCount; ++i) {
        const PassStats& p = stats.passes[static_cast<size_t>(i)];
        std::snprintf(line, sizeof line, "  %-12s %6d %10d", FramePassName(static_cast<FramePass>(i)), p.drawCalls,
                      p.triangles);
        out += line;
        if (timed) {
            const double ms = (*milliseconds)[static_cast<size_t>(i)];
            total += ms;
            std::snprintf(line, sizeof line, " %6.2f", ms);
            out += line;
        }
        if (cpu) {
            const double ms = (*cpuMilliseconds)[static_cast<size_t>(i)];
            cpuTotal += ms;
            std::snprintf(line, sizeof line, " %6.2f", ms);
            out += line;
        }
        out += "\n";
    }
    // Draws and triangles come from the frame's own totals, which Renderer::CountDraw raises
    // together with the per-pass ones; the times are summed in the loop above.
    std::snprintf(line, sizeof line, "  %-12s %6d %10d", "total", stats.drawCalls, stats.triangles);
    out += line;
    if (timed) {
        std::snprintf(line, sizeof line, " %6.2f", total);
        out += line;
    }
    if (cpu) {
        std::snprintf(line, sizeof line, " %6.2f", cpuTotal);
        out += line;
    }
    return out + "\n";
}

ShaderGlobals& RenderContext::Globals() const {
    return _renderer.Globals();
}
FrameStats& RenderContext::Stats() const {
    return _renderer.MutableStats();
}

void RenderContext::BeginCamera(Camera* camera, RenderTarget& target) {
    _camera = camera;
    _cameraTarget = &target;
}

// Frees the targets for reuse without deleting them. References handed out this frame must not be
// kept, as the next frame may give the same target to another caller.
void RenderContext::EndCamera() {
    for (Temporary& t : _temporaries) t.inUse = false;
    _camera = nullptr;
}

RenderTarget& RenderContext::GetTemporaryTarget(const std::string& name, int width, int height,
                                                TextureFilter filter) {
    TargetDescriptor want{width, height, true, false, false, filter};
    for (Temporary& t : _temporaries) {
        // The name plays no part in the match. A reused target keeps its first name and is not
        // cleared here, so the caller must overwrite what it held.
        if (!t.inUse && t.target->Descriptor() == want) {
            t.inUse = true;
            return *t.target;
        }
    }
    // Sizes that nobody asked for this frame belong to an old camera size; drop them.
    _temporaries.erase(
        std::remove_if(_temporaries.begin(), _temporaries.end(),
                       [&](const Temporary& t) { return !t.inUse && !(t.target->Descriptor() == want); }),
        _temporaries.end());
    // The vector may move its entries as it grows, but the targets themselves stay put on the
    // heap, so earlier references remain valid.
    _temporaries.push_back({std::make_unique<RenderTarget>(name, want), true});
    return *_temporaries.back().target;
}

// The source must not be the destination's own colour texture: GL leaves sampling a texture while
// drawing into it undefined.
void RenderContext::Blit(const Texture& source, RenderTarget& destination, const Material* material) {
    destination.Bind();
    const Material& m = material ? *material : _renderer.BlitMaterial();
    m.Apply(_renderer.Globals(), Renderer::kFirstMaterialTextureUnit);
    // After the material's own state: a copy covers the whole target whatever the material's
    // culling (the frame draws clockwise fronts, the full-screen triangle is not) or blending.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The source goes on the last unit so it never collides with the material's own textures.
    Shader& s = *m.GetShader();
    int unit = 15;
    source.Bind(unit);
    s.SetInt("_MainTex", unit);
    // A 200 x 100 source gives (0.005, 0.01, 200, 100); adding x or y to a coordinate steps one
    // texel.
    s.SetVec4("_MainTex_TexelSize",
              Vec4(1.0f / static_cast<float>(source.Width()), 1.0f / static_cast<float>(source.Height()),
                   static_cast<float>(source.Width()), static_cast<float>(source.Height())));
    _renderer.DrawFullscreenTriangle();
}

}  // namespace engine
