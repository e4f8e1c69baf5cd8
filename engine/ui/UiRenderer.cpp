/*
 * Uploads the UI mesh and the atlas page to OpenGL and draws them with one indexed call. The
 * constructor sets up the vertex layout and an empty texture; Draw then builds the mesh, refreshes
 * the texture if the atlas revision moved, grows the buffers when needed and issues the call.
 * Shape, border, clip and cut travel in the vertices, so quads of different kinds share a single
 * shader and draw. The constructor, Draw and the destructor need the same GL objects to be
 * reachable.
 */
#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Maps pixels to clip space: with a screen 800 wide, x = 400 lands at 0 and x = 800 at 1. Both
// spaces have y up, so nothing is flipped. The locations must match the attribute calls in the
// constructor.
const char* const kVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec2 a_half;
layout(location = 5) in vec4 a_shape;
layout(location = 6) in vec4 a_border;
layout(location = 7) in vec4 a_clip;
layout(location = 8) in vec4 a_cut;
layout(location = 9) in float a_cutRadius;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec2 v_half;
out vec4 v_shape;
out vec4 v_border;
out vec4 v_clip;
out vec4 v_cut;
out float v_cutRadius;
out vec2 v_screen;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_half = a_half;
    v_shape = a_shape;
    v_border = a_border;
    v_clip = a_clip;
    v_cut = a_cut;
    v_cutRadius = a_cutRadius;
    v_screen = a_position;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Works in the order clip, shade, cut. The shade number arrives as a float and is rounded, and its
// values must match UiShade. RoundBox is negative inside and zero on the edge: for half size (50,
// 20) and radius 10, the point (50, 0) gives q = (10, -10) and 10 + 0 - 10 = 0. The radius is
// capped at the shorter half side, so an oversized one gives a pill. Colour leaves without being
// multiplied by alpha, as the blend function in Draw expects.
const char* const kFragment = R"(
uniform sampler2D u_atlas;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec2 v_half;
in vec4 v_shape;
in vec4 v_border;
in vec4 v_clip;
in vec4 v_cut;
in float v_cutRadius;
in vec2 v_screen;
layout(location = 0) out vec4 o_color;
// Signed distance (px) to a rectangle of half size b with corners rounded by r.
float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    if (v_screen.x < v_clip.x || v_screen.y < v_clip.y || v_screen.x > v_clip.z || v_screen.y > v_clip.w) discard;
    vec4 c = v_color;
    int shade = int(v_shape.w + 0.5);
    if (shade == 0) {
        c *= texture(u_atlas, v_uv);
    } else {
        float r = min(v_shape.x, min(v_half.x, v_half.y));
        float d = RoundBox(v_local, v_half, r);
        if (shade == 1) {
            // One pixel of anti-aliasing on the outer edge and on the border's inner edge.
            if (v_shape.y > 0.0) c = mix(v_border, c, clamp(0.5 - (d + v_shape.y), 0.0, 1.0));
            c.a *= clamp(0.5 - d, 0.0, 1.0);
        } else {
            float s = max(v_shape.z, 0.5);
            c.a *= 1.0 - smoothstep(-s, s, d);
        }
    }
    if (v_cut.z > v_cut.x) {
        vec2 h = (v_cut.zw - v_cut.xy) * 0.5;
        float d = RoundBox(v_screen - (v_cut.xy + h), h, min(v_cutRadius, min(h.x, h.y)));
        c.a *= clamp(0.5 + d, 0.0, 1.0);
    }
    if (c.a <= 0.0) discard;
    o_color = c;
}
)";

}  // namespace

// Defined here so that the header needs no knowledge of Shader. UiRenderer owns it and deletes it
// in its destructor.
struct UiRenderer::Program {
    std::unique_ptr<Shader> shader;
};

UiRenderer::UiRenderer(UiSystem& ui) : _ui(ui) {
    _program = new Program{std::make_unique<Shader>("UI", kVertex, kFragment)};
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ebo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // The element buffer binding is stored in the vertex array, so binding _vao in Draw brings
    // _ebo back as well.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    const GLsizei stride = sizeof(UiVertex);
    // glVertexAttribPointer records the array buffer bound at this moment, so _vbo must be bound
    // before these calls. The last argument is a byte offset into that buffer, passed as a
    // pointer.
    auto attribute = [&](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, offsetof(UiVertex, position));
    attribute(1, 2, offsetof(UiVertex, uv));
    attribute(2, 4, offsetof(UiVertex, color));
    attribute(3, 2, offsetof(UiVertex, local));
    attribute(4, 2, offsetof(UiVertex, halfSize));
    attribute(5, 4, offsetof(UiVertex, shape));
    attribute(6, 4, offsetof(UiVertex, borderColor));
    attribute(7, 4, offsetof(UiVertex, clip));
    attribute(8, 4, offsetof(UiVertex, cut));
    attribute(9, 1, offsetof(UiVertex, cutRadius));
    glBindVertexArray(0);

    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    const int size = _ui.Atlas().Size();
    // Allocates the full page without contents. Upload later replaces rows inside this storage, so
    // it relies on the atlas keeping its size.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There are no mipmaps, and the default minifying filter would need them for the texture to be
    // usable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

UiRenderer::~UiRenderer() {
    glDeleteTextures(1, &_texture);
    glDeleteBuffers(1, &_vbo);
    glDeleteBuffers(1, &_ebo);
    glDeleteVertexArrays(1, &_vao);
    delete _program;
}

void UiRenderer::Attach(Runtime& runtime, Renderer& renderer) {
    Renderer* r = &renderer;
    // The hook keeps `this` and the renderer as bare pointers, so both must live for as long as
    // the runtime can call it. When the renderer is not drawing, the mesh is not built either.
    runtime.AddHook(LoopPhase::Render, [this, r] {
        if (!r->Drawing()) return;
        r->BindOutputFramebuffer();
        Draw(r->OutputWidth(), r->OutputHeight(), &r->MutableStats());
    });
}

void UiRenderer::Upload() {
    const UiAtlas& atlas = _ui.Atlas();
    if (atlas.Revision() == _atlasRevision) return;
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sends whole rows from the start of the page to two past the used height, capped at the page:
    // with 300 of 1024 rows used, 302 are sent.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.Size(), std::min(atlas.Size(), atlas.UsedHeight() + 2), GL_RGBA,
                    GL_UNSIGNED_BYTE, atlas.Pixels());
    // Remembered after the transfer, so frames that leave the atlas alone return at the top.
    _atlasRevision = atlas.Revision();
}

int UiRenderer::Draw(int pixelWidth, int pixelHeight, FrameStats* stats) {
    // Graphics are handed the atlas while the mesh is built, so Upload has to come afterwards to
    // include what they may add to it.
    const UiMesh& mesh = _ui.BuildMesh();
    if (mesh.indices.empty() || pixelWidth <= 0 || pixelHeight <= 0) return 0;
    Upload();
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const size_t vertexBytes = mesh.vertices.size() * sizeof(UiVertex);
    // Growing reserves twice the need: 10000 bytes allocate 20000, and later meshes up to that
    // size reuse the storage. The buffer does not shrink. Reallocating discards the old contents,
    // which the write below replaces in any case.
    if (vertexBytes > _vertexCapacity) {
        _vertexCapacity = vertexBytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertexCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), mesh.vertices.data());
    const size_t indexBytes = mesh.indices.size() * sizeof(uint32_t);
    // Works on _ebo through the vertex array bound above, so that binding must come before this.
    if (indexBytes > _indexCapacity) {
        _indexCapacity = indexBytes * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indexCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), mesh.indices.data());

    glViewport(0, 0, pixelWidth, pixelHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Overlapping quads rely on index order, so depth is neither tested nor written.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up properly: 0.5 drawn over an alpha of 0
    // leaves 0.5, where using the source alpha for both would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Shader& shader = *_program->shader;
    shader.Use();
    // Mesh positions are in the pixels given to UiSystem::SetScreen, so the two sizes need to
    // agree: a mesh laid out for 800 wide and drawn at 1600 fills the left half.
    glUniform2f(shader.Location("u_screen"), static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _texture);
    shader.SetInt("u_atlas", 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // Blending goes off and depth writes come back on. The depth test and face culling stay
    // disabled and the viewport stays changed, so whatever draws next must set what it needs.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    if (stats) {
        ++stats->drawCalls;
        stats->triangles += static_cast<int>(mesh.indices.size() / 3);
    }
    return 1;
}

}  // namespace engine
