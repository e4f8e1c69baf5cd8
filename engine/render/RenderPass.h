#pragma once

namespace engine {

class RenderContext;
struct TargetDescriptor;

// Points in a camera's frame where a render pass can run. Passes run in ascending order of their
// event; passes of the same event run in the order they were queued. The numbers leave room for
// passes between the named points (an event of 401 runs after every 400 pass).
enum class RenderPassEvent : int {
    BeforeRendering = 0,
    BeforeRenderingShadows = 50,
    AfterRenderingShadows = 100,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingSkybox = 350,
    AfterRenderingSkybox = 400,  // opaque geometry and the sky are in the camera target
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,  // the camera target is final; next it is scaled to the output
};

// Work of the game's own, inserted into each camera's frame. Per camera per frame the renderer
// calls OnCameraSetup, Configure and then Execute, and OnCameraCleanup once the camera is done.
class RenderPass {
public:
    virtual ~RenderPass() = default;

    int renderPassEvent = static_cast<int>(RenderPassEvent::AfterRenderingOpaques);

    virtual void OnCameraSetup(RenderContext& /*context*/) {}
    // Temporary targets requested here live until the camera finishes.
    virtual void Configure(RenderContext& /*context*/, const TargetDescriptor& /*cameraTarget*/) {}
    virtual void Execute(RenderContext& context) = 0;
    virtual void OnCameraCleanup(RenderContext& /*context*/) {}
};

}  // namespace engine
