// The Renderer's drawing of each kind of scene content (the frame's order is in Renderer.cpp).
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

// Per-instance attributes: `count` vec4s from location 4 up, packed in `floatsPerInstance`.
void BindInstanceAttributes(GLuint count, GLsizei floatsPerInstance) {
    const GLsizei stride = floatsPerInstance * static_cast<GLsizei>(sizeof(float));
    for (GLuint a = 0; a < count; ++a) {
        glEnableVertexAttribArray(4 + a);
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(a * 4 * sizeof(float)));
        glVertexAttribDivisor(4 + a, 1);
    }
}

Mat4 TerrainMatrix(const TerrainRenderer& t) {
    Mat4 m(1.0f);
    m[3] = Vec4(t.GetTransform().Position(), 1.0f);
    return m;
}

}  // namespace

void Renderer::DrawMesh(Mesh& mesh, int instances) {
    if (mesh.IndexCount() == 0 || instances <= 0) return;
    mesh.Bind();
    if (instances == 1) {
        glDrawElements(GL_TRIANGLES, mesh.IndexCount(), GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount(), GL_UNSIGNED_INT, nullptr, instances);
        _stats.instances += instances;
    }
    ++_stats.drawCalls;
    _stats.triangles += mesh.IndexCount() / 3 * instances;
}

void Renderer::RebuildStaticBatches() {
    _staticBatches.clear();
    std::map<std::pair<Material*, bool>, size_t> slot;
    for (MeshRenderer* r : _meshRenderers) {
        if (!r->isStatic || !r->mesh || !r->material) continue;
        auto key = std::make_pair(r->material.get(), r->castShadows);
        auto it = slot.find(key);
        if (it == slot.end()) {
            it = slot.emplace(key, _staticBatches.size()).first;
            _staticBatches.push_back(
                {r->material, std::make_unique<Mesh>(MeshData{}, "static batch"), r->castShadows});
        }
        MeshData& data = _staticBatches[it->second].mesh->EditData();
        data.Append(r->mesh->Data(), r->GetTransform().LocalToWorldMatrix());
    }
    for (StaticBatch& b : _staticBatches) b.mesh->MarkDirty();
    _staticDirty = false;
}

void Renderer::DrawShadows() {
    _shadowTarget->Bind();
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    UploadFrameUniforms(_shadowViewProj, glm::inverse(_shadowViewProj));
    // Both faces cast, so open meshes (a single-sided prop) still throw a shadow; the slope-scaled
    // offset keeps lit surfaces from shadowing themselves.
    ApplyRenderState(CullMode::Off, BlendMode::Opaque, true, true);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    int before = _stats.drawCalls;

    auto caster = GetShader("ShadowCaster");
    caster->Use();
    for (StaticBatch& b : _staticBatches) {
        if (!b.castShadows || !b.material->castShadows) continue;
        caster->SetMat4("_Model", Mat4(1.0f));
        DrawMesh(*b.mesh);
    }
    for (MeshRenderer* r : _meshRenderers) {
        if (r->isStatic || !r->mesh || !r->material || !r->castShadows || !r->material->castShadows) continue;
        Mat4 model = r->GetTransform().LocalToWorldMatrix();
        if (!Visible(*r->mesh, model, _shadowFrustum)) continue;
        caster->SetMat4("_Model", model);
        DrawMesh(*r->mesh);
    }
    for (TerrainRenderer* t : _terrains) DrawTerrain(*t, true);
    for (InstancedRenderer* r : _instanced) {
        if (r->castShadows) DrawInstanced(*r, true);
    }
    DrawSkinned(true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    _stats.shadowDrawCalls = _stats.drawCalls - before;
}

void Renderer::DrawOpaque() {
    _white->Bind(0);
    for (TerrainRenderer* t : _terrains) DrawTerrain(*t, false);
    for (StaticBatch& b : _staticBatches) {
        if (b.material->queue >= RenderQueue::Transparent) continue;
        b.material->Apply(_globals, kFirstMaterialTextureUnit);
        b.material->GetShader()->SetMat4("_Model", Mat4(1.0f));
        DrawMesh(*b.mesh);
    }
    // Sorted by program, then material, so consecutive draws share state.
    std::vector<MeshRenderer*> opaque;
    for (MeshRenderer* r : _meshRenderers) {
        if (r->isStatic || !r->mesh || !r->material || r->material->queue >= RenderQueue::Transparent)
            continue;
        if (!Visible(*r->mesh, r->GetTransform().LocalToWorldMatrix(), _frustum)) continue;
        opaque.push_back(r);
    }
    std::sort(opaque.begin(), opaque.end(), [](MeshRenderer* a, MeshRenderer* b) {
        if (a->material->GetShader() != b->material->GetShader())
            return a->material->GetShader().get() < b->material->GetShader().get();
        return a->material.get() < b->material.get();
    });
    const Material* bound = nullptr;
    for (MeshRenderer* r : opaque) {
        if (r->material.get() != bound) {
            r->material->Apply(_globals, kFirstMaterialTextureUnit);
            bound = r->material.get();
        }
        r->material->GetShader()->SetMat4("_Model", r->GetTransform().LocalToWorldMatrix());
        DrawMesh(*r->mesh);
    }
    for (InstancedRenderer* r : _instanced) {
        if (r->material && r->material->queue < RenderQueue::Transparent) DrawInstanced(*r, false);
    }
    DrawSkinned(false);
    for (TerrainRenderer* t : _terrains) {
        if (t->drawGrass) DrawGrass(*t);
    }
}

void Renderer::DrawSky() {
    _skyMaterial->Apply(_globals, kFirstMaterialTextureUnit);
    DrawFullscreenTriangle();
}

void Renderer::DrawTransparent() {
    std::vector<std::pair<float, MeshRenderer*>> sorted;
    for (MeshRenderer* r : _meshRenderers) {
        if (!r->mesh || !r->material || r->material->queue < RenderQueue::Transparent) continue;
        Mat4 m = r->GetTransform().LocalToWorldMatrix();
        if (!Visible(*r->mesh, m, _frustum)) continue;
        sorted.emplace_back(glm::length(Vec3(m[3]) - _cameraPosition), r);
    }
    for (StaticBatch& b : _staticBatches) {
        if (b.material->queue < RenderQueue::Transparent) continue;
        b.material->Apply(_globals, kFirstMaterialTextureUnit);
        b.material->GetShader()->SetMat4("_Model", Mat4(1.0f));
        DrawMesh(*b.mesh);
    }
    // Back to front, so blending composes in the order light passes through.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [d, r] : sorted) {
        r->material->Apply(_globals, kFirstMaterialTextureUnit);
        r->material->GetShader()->SetMat4("_Model", r->GetTransform().LocalToWorldMatrix());
        DrawMesh(*r->mesh);
    }
    DrawLines();
}

void Renderer::DrawInstanced(InstancedRenderer& r, bool shadowPass) {
    if (!r.mesh || !r.material || r.InstanceCount() == 0) return;
    InstanceGpu& gpu = _instanceGpu[&r];
    Mat4 object = r.GetTransform().LocalToWorldMatrix();
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
    }
    if (gpu.revision != r.Revision() || gpu.mesh != r.mesh.get() || gpu.objectMatrix != object) {
        // 20 floats per instance: the world matrix by columns, then the colour.
        std::vector<float> data;
        data.reserve(r.InstanceCount() * 20);
        for (size_t i = 0; i < r.InstanceCount(); ++i) {
            Mat4 m = object * r.Matrices()[i];
            for (int c = 0; c < 4; ++c) data.insert(data.end(), {m[c].x, m[c].y, m[c].z, m[c].w});
            const Color& col = r.Colors()[i];
            data.insert(data.end(), {col.r, col.g, col.b, col.a});
        }
        unsigned meshVbo = r.mesh->VertexBuffer();  // uploads the mesh first if needed
        unsigned meshIbo = r.mesh->IndexBuffer();
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
        BindMeshVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_DYNAMIC_DRAW);
        BindInstanceAttributes(5, 20);
        gpu.revision = r.Revision();
        gpu.mesh = r.mesh.get();
        gpu.objectMatrix = object;
    }
    if (shadowPass) {
        GetShader("ShadowCaster", {"INSTANCED"})->Use();
    } else {
        // The material's values on the instanced variant of its program.
        r.material->Apply(_globals, kFirstMaterialTextureUnit,
                          GetShader(r.material->GetShader()->Name(), {"INSTANCED"}).get());
    }
    r.mesh->VertexBuffer();  // re-uploads an edited mesh; the vertex array keeps pointing at it
    glBindVertexArray(gpu.vao);
    int count = static_cast<int>(r.InstanceCount());
    glDrawElementsInstanced(GL_TRIANGLES, r.mesh->IndexCount(), GL_UNSIGNED_INT, nullptr, count);
    ++_stats.drawCalls;
    _stats.instances += count;
    _stats.triangles += r.mesh->IndexCount() / 3 * count;
}

void Renderer::PrepareTerrain(TerrainRenderer& t) {
    TerrainRenderer::Gpu& gpu = t.GpuState();
    const TerrainRenderData& data = t.Data();
    gpu.mesh = std::make_shared<Mesh>(
        MeshBuilder::Heightfield(data.heightResolution, data.size, data.heights), "terrain");
    if (data.alphaResolution > 0 &&
        data.alphaMap.size() >= static_cast<size_t>(data.alphaResolution * data.alphaResolution * 4)) {
        gpu.splat = Texture::FromPixels("splat map", data.alphaResolution, data.alphaResolution,
                                        data.alphaMap.data(), TextureFilter::Linear, TextureWrap::Clamp);
    } else {
        gpu.splat = Texture::Solid("splat map", 255, 0, 0, 0);
    }
    gpu.material = CreateMaterial("Terrain");
    gpu.material->SetTexture("_Splat", gpu.splat);
    for (size_t i = 0; i < 4; ++i) {
        gpu.material->SetTexture("_Layer" + std::to_string(i), t.layers[i] ? t.layers[i] : _groundLayers[i]);
    }
    gpu.material->SetVector("_LayerTiling", t.layerTiling);

    // Grass: one tuft mesh and one instance buffer of the tufts near the camera (DrawGrass
    // refills it as the camera moves), tied in one vertex array.
    gpu.tuftMesh = std::make_shared<Mesh>(MeshBuilder::GrassTuft(7, t.grass.tuftHeight, 0.05f, t.grass.seed),
                                          "grass tuft");
    gpu.grassCentre = Vec3(1e30f);
    gpu.grassDensity = -1.0f;
    gpu.grassDrawn = 0;
    if (!gpu.grassVao) {
        glGenVertexArrays(1, &gpu.grassVao);
        glGenBuffers(1, &gpu.grassInstances);
    }
    unsigned vbo = gpu.tuftMesh->VertexBuffer();
    unsigned ibo = gpu.tuftMesh->IndexBuffer();
    glBindVertexArray(gpu.grassVao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    BindMeshVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.grassInstances);
    glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    gpu.grassCapacity = 1;
    BindInstanceAttributes(2, 8);
    glBindVertexArray(0);
    gpu.built = true;
    t.ClearGpuDirty();
    _white->Bind(0);
}

void Renderer::DrawTerrain(TerrainRenderer& t, bool shadowPass) {
    if (!t.IsActiveAndEnabled()) return;
    if (t.GpuDirty() || !t.GpuState().built) PrepareTerrain(t);
    TerrainRenderer::Gpu& gpu = t.GpuState();
    Mat4 model = TerrainMatrix(t);
    if (shadowPass) {
        auto caster = GetShader("ShadowCaster");
        caster->Use();
        caster->SetMat4("_Model", model);
    } else {
        gpu.material->Apply(_globals, kFirstMaterialTextureUnit);
        gpu.material->GetShader()->SetMat4("_Model", model);
    }
    DrawMesh(*gpu.mesh);
}

void Renderer::DrawGrass(TerrainRenderer& t) {
    if (!t.IsActiveAndEnabled() || !t.GpuState().built) return;
    TerrainRenderer::Gpu& gpu = t.GpuState();
    Vec3 origin = t.GetTransform().Position();
    Vec3 local = _cameraPosition - origin;
    // Regather when the camera has moved a quarter of the draw distance: the cells gathered reach
    // the draw distance plus a cell, so the edge of the drawn grass is never short.
    float moveLimit = t.grass.drawDistance * 0.25f;
    Vec2 moved(local.x - gpu.grassCentre.x, local.z - gpu.grassCentre.z);
    if (glm::dot(moved, moved) > moveLimit * moveLimit || gpu.grassDensity != t.DetailObjectDensity()) {
        std::vector<const GrassTuft*> near;
        t.Grass().Gather(local, t.grass.drawDistance + moveLimit, t.DetailObjectDensity(), near);
        std::vector<float> inst;
        inst.reserve(near.size() * 8);
        for (const GrassTuft* g : near) {
            Vec3 p = origin + g->position;
            inst.insert(inst.end(), {p.x, p.y, p.z, g->scale, g->yaw, g->tint, g->phase, 0.0f});
        }
        glBindBuffer(GL_ARRAY_BUFFER, gpu.grassInstances);
        if (near.size() > gpu.grassCapacity) {
            gpu.grassCapacity = near.size() + near.size() / 4;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.grassCapacity * 8 * sizeof(float)),
                         nullptr, GL_DYNAMIC_DRAW);
        }
        if (!inst.empty()) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(inst.size() * sizeof(float)),
                            inst.data());
        }
        gpu.grassDrawn = static_cast<int>(near.size());
        gpu.grassCentre = local;
        gpu.grassDensity = t.DetailObjectDensity();
    }
    int count = gpu.grassDrawn;
    if (count <= 0) return;
    auto shader = GetShader("Grass");
    shader->Use();
    _globals.ApplyValues(*shader);
    int unit = kFirstMaterialTextureUnit;
    _globals.ForEachTexture([&](const std::string& name, const std::shared_ptr<Texture>& tex) {
        int loc = shader->Location(name);
        if (loc < 0 || !tex) return;
        tex->Bind(unit);
        glUniform1i(loc, unit++);
    });
    const GrassSettings& g = t.grass;
    shader->SetVec4("_GrassBase", Vec4(g.baseColor.r, g.baseColor.g, g.baseColor.b, 1.0f));
    shader->SetVec4("_GrassTip", Vec4(g.tipColor.r, g.tipColor.g, g.tipColor.b, 1.0f));
    Vec2 wind = glm::length(g.windDirection) > 1e-6f ? glm::normalize(g.windDirection) : Vec2(0.0f);
    shader->SetVec4("_Wind", Vec4(wind, g.windSway, g.windRate));
    shader->SetFloat("_GrassDistance", g.drawDistance);
    ApplyRenderState(CullMode::Off, BlendMode::Opaque, true, true);
    glBindVertexArray(t.GpuState().grassVao);
    int indices = t.GpuState().tuftMesh->IndexCount();
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, count);
    ++_stats.drawCalls;
    _stats.instances += count;
    _stats.triangles += indices / 3 * count;
}

void Renderer::DrawLines() {
    // Every line on the shared material goes into one ribbon mesh and one draw; a line with a
    // material of its own is drawn on its own.
    auto build = [&](MeshData& out, const LineRenderer& line) {
        std::vector<Vec3> pts = line.WorldPositions();
        size_t n = pts.size();
        if (n < 2) return;
        auto base = static_cast<uint32_t>(out.positions.size());
        for (size_t i = 0; i < n; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(n - 1);
            Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
            Vec3 toCamera = _cameraPosition - pts[i];
            Vec3 side = glm::cross(tangent, toCamera);
            float len = glm::length(side);
            side = len > 1e-9f ? side / len : kUp;
            float halfWidth = 0.5f * (line.startWidth + (line.endWidth - line.startWidth) * f);
            Color c{line.startColor.r + (line.endColor.r - line.startColor.r) * f,
                    line.startColor.g + (line.endColor.g - line.startColor.g) * f,
                    line.startColor.b + (line.endColor.b - line.startColor.b) * f,
                    line.startColor.a + (line.endColor.a - line.startColor.a) * f};
            for (float s : {-1.0f, 1.0f}) {
                out.positions.push_back(pts[i] + side * (halfWidth * s));
                out.normals.push_back(Normalized(toCamera));
                out.uvs.emplace_back(f, s < 0.0f ? 0.0f : 1.0f);
                out.colors.push_back(c);
            }
        }
        for (uint32_t i = 0; i + 1 < n; ++i) {
            uint32_t a = base + 2 * i;
            out.indices.insert(out.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    };
    MeshData& shared = _lineMesh->EditData();
    shared = MeshData{};
    for (LineRenderer* l : _lines) {
        if (!l->material) build(shared, *l);
    }
    if (!shared.indices.empty()) {
        _lineMesh->MarkDirty();
        _lineMaterial->Apply(_globals, kFirstMaterialTextureUnit);
        _lineMaterial->GetShader()->SetMat4("_Model", Mat4(1.0f));
        DrawMesh(*_lineMesh);
    }
    for (LineRenderer* l : _lines) {
        if (!l->material) continue;
        MeshData own;
        build(own, *l);
        if (own.indices.empty()) continue;
        Mesh mesh(std::move(own), "line");
        l->material->Apply(_globals, kFirstMaterialTextureUnit);
        l->material->GetShader()->SetMat4("_Model", Mat4(1.0f));
        DrawMesh(mesh);
    }
}

}  // namespace engine
