#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class Renderer;
class Runtime;
class UiSystem;
struct FrameStats;

// Draws the UI's mesh over the 3D picture: one vertex buffer, one atlas texture, one draw call
// for every canvas (more only if the atlas had to be re-uploaded in between, which it never is
// within a frame). Needs a current GL context.
class UiRenderer {
public:
    explicit UiRenderer(UiSystem& ui);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws after the renderer in every LoopPhase::Render of the runtime, into its output.
    void Attach(Runtime& runtime, Renderer& renderer);
    // Builds the mesh and draws it into the bound framebuffer of the given size. Returns the draw
    // calls issued; they are added to `stats` when given.
    int Draw(int pixelWidth, int pixelHeight, FrameStats* stats = nullptr);

private:
    void Upload();

    UiSystem& _ui;
    unsigned _vao = 0, _vbo = 0, _ebo = 0, _texture = 0;
    uint64_t _atlasRevision = 0;
    size_t _vertexCapacity = 0, _indexCapacity = 0;
    struct Program;
    Program* _program = nullptr;
};

}  // namespace engine
