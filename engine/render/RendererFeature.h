#pragma once

#include "engine/render/RenderPass.h"

namespace engine {

class Renderer;
class RenderContext;

// Creates passes once and queues them for the cameras it wants. Added to the renderer, which
// calls Create once and AddRenderPasses for every camera of every frame.
class RendererFeature {
public:
    virtual ~RendererFeature() = default;
    virtual void Create() = 0;
    virtual void AddRenderPasses(Renderer& renderer, RenderContext& context) = 0;
};

}  // namespace engine
