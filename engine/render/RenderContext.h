#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderTarget.h"

namespace engine {

class Camera;
class Material;
class Renderer;
class ShaderGlobals;
class Texture;

// The parts of a frame the renderer counts separately.
enum class FramePass { Shadow, Terrain, Opaque, Instanced, Grass, Sky, Transparent, Post, Count };
inline constexpr int kFramePassCount = static_cast<int>(FramePass::Count);
// "shadow", "terrain", "opaque", "instanced", "grass", "sky", "transparent", "post".
const char* FramePassName(FramePass pass);

struct PassStats {
    int drawCalls = 0;
    int triangles = 0;
    double milliseconds = 0.0;     // finished GL work of the pass, when the frame was timed
    double cpuMilliseconds = 0.0;  // the CPU time all the process's threads spent on it meanwhile
};

// What the renderer counts per frame; the app prints it.
struct FrameStats {
    int drawCalls = 0;        // every glDraw* of the frame, shadow and post passes included
    int shadowDrawCalls = 0;  // the part of drawCalls spent on the shadow map
    int triangles = 0;        // triangles submitted (instances counted in full)
    int instances = 0;        // instanced copies drawn (grass tufts, trees)
    int passesExecuted = 0;   // render passes whose Execute ran
    bool timed = false;       // the passes' milliseconds were measured
    std::array<PassStats, kFramePassCount> passes{};  // the same draws and triangles by pass
    const PassStats& Pass(FramePass p) const { return passes[static_cast<size_t>(p)]; }
};
// The frame's draws and triangles by pass, one line each and a total, as --bench prints them;
// with `milliseconds` (one per pass, e.g. averaged over timed frames) a time column too, and with
// `cpuMilliseconds` one of the CPU time of all threads.
std::string FormatPassTable(const FrameStats& stats, const std::vector<double>* milliseconds = nullptr,
                            const std::vector<double>* cpuMilliseconds = nullptr);

// One camera's frame as a render pass sees it: its colour target, temporary targets, full-screen
// copies through a material, and the global shader values.
class RenderContext {
public:
    explicit RenderContext(Renderer& renderer) : _renderer(renderer) {}

    Renderer& GetRenderer() const { return _renderer; }
    Camera* GetCamera() const { return _camera; }
    RenderTarget& CameraColorTarget() const { return *_cameraTarget; }
    const TargetDescriptor& CameraTargetDescriptor() const { return _cameraTarget->Descriptor(); }
    ShaderGlobals& Globals() const;
    FrameStats& Stats() const;

    // A colour target of this size for the rest of the camera's frame. Targets are pooled across
    // frames by size, so asking every frame costs no allocation once sizes settle.
    RenderTarget& GetTemporaryTarget(const std::string& name, int width, int height,
                                     TextureFilter filter = TextureFilter::Linear);
    // Draws `source` over the whole of `destination` through `material` (a plain copy when null).
    // The material's shader reads the source as "_MainTex" and its texel size as
    // "_MainTex_TexelSize" (1/width, 1/height, width, height).
    void Blit(const Texture& source, RenderTarget& destination, const Material* material = nullptr);

private:
    friend class Renderer;
    struct Temporary {
        std::unique_ptr<RenderTarget> target;
        bool inUse = false;
    };
    void BeginCamera(Camera* camera, RenderTarget& target);
    void EndCamera();

    Renderer& _renderer;
    Camera* _camera = nullptr;
    RenderTarget* _cameraTarget = nullptr;
    std::vector<Temporary> _temporaries;
};

}  // namespace engine
