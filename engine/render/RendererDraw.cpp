// The Renderer's drawing of each kind of scene content (the frame's order is in Renderer.cpp).
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <tuple>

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
#include "engine/render/SkinnedMeshRenderer.h"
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

// The share of each terrain level's far distance over which its own vertices slide onto the next
// coarser level's surface, so a chunk that changes level looks the same on both sides of it.
constexpr float kTerrainMorphShare = 0.3f;
// The side of the squares of ground static meshes are batched by (m).
constexpr float kStaticBatchCell = 48.0f;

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
    CountDraw(mesh.IndexCount() / 3 * instances);
}

void Renderer::RebuildStaticBatches() {
    // One batch a material, shadow casting and square of ground, so each pass draws only the
    // squares its view reaches. Squares are centred on the origin.
    _staticBatches.clear();
    std::map<std::tuple<Material*, bool, int, int>, size_t> slot;
    for (MeshRenderer* r : _meshRenderers) {
        if (!r->isStatic || !r->mesh || !r->material) continue;
        const Vec3 centre(r->GetTransform().LocalToWorldMatrix() * Vec4(r->mesh->LocalBounds().Center(), 1.0f));
        auto cell = [](float v) { return static_cast<int>(std::floor(v / kStaticBatchCell + 0.5f)); };
        auto key = std::make_tuple(r->material.get(), r->castShadows, cell(centre.x), cell(centre.z));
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
    SetPass(FramePass::Shadow);
    _shadowTarget->Bind();
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast, so open meshes (a single-sided prop) still throw a shadow; the slope-scaled
    // offset keeps lit surfaces from shadowing themselves.
    ApplyRenderState(CullMode::Off, BlendMode::Opaque, true, true);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    int before = _stats.drawCalls;
    const int size = _shadowTarget->Height();
    for (int c = 0; c < _settings.shadowCascades; ++c) {
        glViewport(c * size, 0, size, size);
        _shadowViewProj = _cascadeViewProj[static_cast<size_t>(c)];
        FrustumPlanes(_shadowViewProj, _shadowFrustum);
        UploadFrameUniforms(_shadowViewProj, glm::inverse(_shadowViewProj));
        auto caster = GetShader("ShadowCaster");
        caster->Use();
        for (StaticBatch& b : _staticBatches) {
            if (!b.castShadows || !b.material->castShadows) continue;
            if (!BoxVisible(b.mesh->LocalBounds(), _shadowFrustum)) continue;
            caster->SetMat4("_Model", Mat4(1.0f));
            DrawMesh(*b.mesh);
        }
        for (MeshRenderer* r : _meshRenderers) {
            if (r->isStatic || !r->mesh || !r->material || !r->castShadows || !r->material->castShadows) continue;
            Mat4 model = r->GetTransform().LocalToWorldMatrix();
            Mesh& mesh = r->shadowMesh ? *r->shadowMesh : *r->mesh;
            if (!Visible(mesh, model, _shadowFrustum)) continue;
            caster->SetMat4("_Model", model);
            DrawMesh(mesh);
        }
        for (TerrainRenderer* t : _terrains) DrawTerrain(*t, true);
        for (InstancedRenderer* r : _instanced) {
            if (r->castShadows) DrawInstanced(*r, true);
        }
        DrawSkinned(true);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    _stats.shadowDrawCalls = _stats.drawCalls - before;
}

void Renderer::DrawOpaque() {
    _white->Bind(0);
    SetPass(FramePass::Opaque);
    for (StaticBatch& b : _staticBatches) {
        if (b.material->queue >= RenderQueue::Transparent) continue;
        if (!BoxVisible(b.mesh->LocalBounds(), _frustum)) continue;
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
    SetPass(FramePass::Instanced);
    for (InstancedRenderer* r : _instanced) {
        if (r->material && r->material->queue < RenderQueue::Transparent) DrawInstanced(*r, false);
    }
    SetPass(FramePass::Opaque);
    DrawSkinned(false);
    // The ground last of the opaque things: most of the screen is ground, and what stands on it
    // has already taken the pixels it hides, so the depth test drops them before they are shaded.
    SetPass(FramePass::Terrain);
    for (TerrainRenderer* t : _terrains) DrawTerrain(*t, false);
    SetPass(FramePass::Grass);
    for (TerrainRenderer* t : _terrains) {
        if (t->drawGrass) DrawGrass(*t);
    }
}

void Renderer::DrawSky() {
    SetPass(FramePass::Sky);
    _skyMaterial->Apply(_globals, kFirstMaterialTextureUnit);
    DrawFullscreenTriangle();
}

void Renderer::DrawTransparent() {
    SetPass(FramePass::Transparent);
    std::vector<std::pair<float, MeshRenderer*>> sorted;
    for (MeshRenderer* r : _meshRenderers) {
        if (!r->mesh || !r->material || r->material->queue < RenderQueue::Transparent) continue;
        Mat4 m = r->GetTransform().LocalToWorldMatrix();
        if (!Visible(*r->mesh, m, _frustum)) continue;
        sorted.emplace_back(glm::length(Vec3(m[3]) - _cameraPosition), r);
    }
    for (StaticBatch& b : _staticBatches) {
        if (b.material->queue < RenderQueue::Transparent) continue;
        if (!BoxVisible(b.mesh->LocalBounds(), _frustum)) continue;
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
    DrawSkinned(false, true);
    DrawLines();
}

void Renderer::DrawInstanceSet(InstanceGpu::Set& set, Mesh& mesh, const std::vector<float>& data) {
    if (data.empty()) return;
    if (!set.vao) {
        glGenVertexArrays(1, &set.vao);
        glGenBuffers(1, &set.vbo);
    }
    unsigned meshVbo = mesh.VertexBuffer();  // uploads the mesh first if needed
    unsigned meshIbo = mesh.IndexBuffer();
    glBindVertexArray(set.vao);
    if (set.mesh != &mesh) {
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
        BindMeshVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
        set.mesh = &mesh;
    }
    glBindBuffer(GL_ARRAY_BUFFER, set.vbo);
    size_t count = data.size() / 20;
    if (count > set.capacity) {
        set.capacity = count + count / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(set.capacity * 20 * sizeof(float)), nullptr,
                     GL_DYNAMIC_DRAW);
        BindInstanceAttributes(5, 20);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data());
    glDrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount(), GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    _stats.instances += static_cast<int>(count);
    CountDraw(mesh.IndexCount() / 3 * static_cast<int>(count));
}

void Renderer::DrawInstanced(InstancedRenderer& r, bool shadowPass) {
    if (!r.mesh || !r.material || r.InstanceCount() == 0) return;
    InstanceGpu& gpu = _instanceGpu[&r];
    Mat4 object = r.GetTransform().LocalToWorldMatrix();
    if (gpu.revision != r.Revision() || gpu.objectMatrix != object || gpu.spheres.size() != r.InstanceCount()) {
        // World matrices, colours and bounding spheres once per change of the instances.
        gpu.data.clear();
        gpu.spheres.clear();
        gpu.data.reserve(r.InstanceCount() * 20);
        const Bounds& b = r.mesh->LocalBounds();
        for (size_t i = 0; i < r.InstanceCount(); ++i) {
            Mat4 m = object * r.Matrices()[i];
            for (int c = 0; c < 4; ++c) gpu.data.insert(gpu.data.end(), {m[c].x, m[c].y, m[c].z, m[c].w});
            const Color& col = r.Colors()[i];
            gpu.data.insert(gpu.data.end(), {col.r, col.g, col.b, col.a});
            float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
            gpu.spheres.emplace_back(Vec3(m * Vec4(b.Center(), 1.0f)), glm::length(b.Extents()) * scale);
        }
        gpu.revision = r.Revision();
        gpu.objectMatrix = object;
    }
    // Each instance against this pass's volume; the near ones on the full model, the rest on the
    // far one. Across a band round the switch (by the distance from the camera to the instance's
    // origin, as the shader measures it) an instance is in both, and the two meshes share its
    // pixels by a dither that moves from the near one to the far one across the band: no pop.
    // The shadow pass draws both in the band too, so a tree's shadow does not jump either.
    const Vec4(&planes)[6] = shadowPass ? _shadowFrustum : _frustum;
    Mesh* far = r.farMesh ? r.farMesh.get() : r.mesh.get();
    const bool twoMeshes = far != r.mesh.get();
    gpu.nearData.clear();
    gpu.farData.clear();
    const float lod = _settings.instanceLodDistance;
    const float band = std::max(2.0f, lod * 0.1f);
    const float drawDistance = r.drawDistance > 0.0f ? std::min(r.drawDistance, _settings.instanceDrawDistance)
                                                     : _settings.instanceDrawDistance;
    for (size_t i = 0; i < gpu.spheres.size(); ++i) {
        const Vec4& sphere = gpu.spheres[i];
        if (!SphereVisible(sphere, planes)) continue;
        if (glm::length(Vec3(sphere) - _cameraPosition) - sphere.w > drawDistance) continue;
        const float* inst = gpu.data.data() + i * 20;
        const float d = glm::length(Vec3(inst[12], inst[13], inst[14]) - _cameraPosition);
        const bool nearMesh = !twoMeshes || d < lod + band;
        const bool farMesh = twoMeshes && d > lod - band;
        if (nearMesh) gpu.nearData.insert(gpu.nearData.end(), inst, inst + 20);
        if (farMesh) gpu.farData.insert(gpu.farData.end(), inst, inst + 20);
    }
    Shader* shader = nullptr;
    if (shadowPass) {
        GetShader("ShadowCaster", {"INSTANCED"})->Use();
    } else {
        // The material's values on the instanced variant of its program.
        shader = GetShader(r.material->GetShader()->Name(), {"INSTANCED"}).get();
        r.material->Apply(_globals, kFirstMaterialTextureUnit, shader);
    }
    auto fade = [&](float side) {
        if (shader) shader->SetVec4("_LodFade", Vec4(lod - band, 0.5f / band, twoMeshes ? side : 0.0f, 0.0f));
    };
    fade(1.0f);
    DrawInstanceSet(gpu.near, *r.mesh, gpu.nearData);
    fade(2.0f);
    DrawInstanceSet(gpu.far, *far, gpu.farData);
}

void Renderer::PrepareTerrain(TerrainRenderer& t) {
    TerrainRenderer::Gpu& gpu = t.GpuState();
    const TerrainRenderData& data = t.Data();
    // The terrain's shadow on itself is baked for the sun of the time (the shadow map leaves the
    // terrain out unless it is told to cast).
    Light* sun = FirstLight();
    const Vec3 towardsSun = sun ? -sun->Direction() : Vec3(0.0f);
    const Vec3* bakeFor = sun && sun->shadows && !_settings.terrainCastsShadows ? &towardsSun : nullptr;
    TerrainRenderer::PreparedGeometry geometry;
    if (!t.TakePreparedGeometry(_settings.terrainChunkQuads, _settings.terrainLevels, bakeFor, geometry)) {
        geometry = TerrainRenderer::PrepareGeometry(data, _settings.terrainChunkQuads, _settings.terrainLevels, bakeFor);
    }
    gpu.shade = std::move(geometry.shade);
    gpu.chunks = std::move(geometry.chunks);
    gpu.mesh = std::make_shared<Mesh>(gpu.chunks.TakeMesh(), "terrain");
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
    gpu.grassCells.clear();
    gpu.grassVisible.clear();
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

void Renderer::PrepareTerrainGpu(TerrainRenderer& t) {
    if (t.GpuDirty() || !t.GpuState().built) PrepareTerrain(t);
}

void Renderer::PrepareStaticBatches() {
    if (!_staticDirty) return;
    RebuildStaticBatches();
    for (StaticBatch& b : _staticBatches) b.mesh->VertexBuffer();
}

bool Renderer::UploadPendingMeshes(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<Mesh*> pending;
    auto want = [&pending](const std::shared_ptr<Mesh>& mesh) {
        if (mesh && mesh->NeedsUpload()) pending.push_back(mesh.get());
    };
    // Static renderers are drawn through their batches only.
    for (MeshRenderer* r : _meshRenderers) {
        if (r->isStatic) continue;
        want(r->mesh);
        want(r->shadowMesh);
    }
    for (InstancedRenderer* r : _instanced) {
        want(r->mesh);
        want(r->farMesh);
    }
    for (SkinnedMeshRenderer* r : _skinned) want(r->mesh);
    for (Mesh* mesh : pending) {
        if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds) return false;
        mesh->VertexBuffer();
    }
    return true;
}

void Renderer::DrawTerrain(TerrainRenderer& t, bool shadowPass) {
    if (!t.IsActiveAndEnabled()) return;
    if (shadowPass && !_settings.terrainCastsShadows) return;
    if (t.GpuDirty() || !t.GpuState().built) PrepareTerrain(t);
    // A sun that has turned since the bake bakes the terrain's shadow again.
    if (Light* sun = FirstLight(); !shadowPass && sun && !t.GpuState().shade.Empty() &&
                                   glm::dot(t.GpuState().shade.SunDirection(), -sun->Direction()) < 0.9999f) {
        PrepareTerrain(t);
    }
    TerrainRenderer::Gpu& gpu = t.GpuState();
    const TerrainChunks& chunks = gpu.chunks;
    if (chunks.Chunks().empty() || gpu.mesh->IndexCount() == 0) return;
    Mat4 model = TerrainMatrix(t);
    Vec3 origin(model[3]);
    if (shadowPass) {
        auto caster = GetShader("ShadowCaster");
        caster->Use();
        caster->SetMat4("_Model", model);
    } else {
        gpu.material->Apply(_globals, kFirstMaterialTextureUnit);
        gpu.material->GetShader()->SetMat4("_Model", model);
        const auto& far = _settings.terrainLodDistances;
        gpu.material->GetShader()->SetVec4("_TerrainMorph", Vec4(far[0], far[1], far[2], kTerrainMorphShare));
    }
    // Each chunk's level from its distance to the camera (the shadow map takes the coarsest),
    // culled against this pass's volume; runs of neighbouring chunks at one level draw together.
    const Vec4(&planes)[6] = shadowPass ? _shadowFrustum : _frustum;
    const Vec3 eye = _cameraPosition - origin;
    const int levels = chunks.Levels();
    std::vector<int> level(chunks.Chunks().size(), -1);
    for (size_t i = 0; i < level.size(); ++i) {
        Bounds world = chunks.Chunks()[i].bounds;
        world.min += origin;
        world.max += origin;
        if (!BoxVisible(world, planes)) continue;
        level[i] = shadowPass ? levels - 1
                              : TerrainChunks::LevelFor(chunks.Chunks()[i].bounds, eye, _settings.terrainLodDistances,
                                                        levels);
    }
    // Skirts only where a neighbour is at another level (or not drawn): between chunks of one
    // level the edges meet exactly. A level's ranges go in one call where GL has multi-draw.
    gpu.mesh->Bind();
    std::vector<TerrainChunks::Range> ranges;
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    for (int l = 0; l < levels; ++l) {
        chunks.RangesAtLevel(level, l, ranges);
        if (ranges.empty()) continue;
        if (!shadowPass) gpu.material->GetShader()->SetFloat("_TerrainLevel", static_cast<float>(l));
        counts.clear();
        offsets.clear();
        int triangles = 0;
        for (const TerrainChunks::Range& r : ranges) {
            counts.push_back(r.count);
            offsets.push_back(reinterpret_cast<const void*>(static_cast<size_t>(r.first) * sizeof(uint32_t)));
            triangles += r.count / 3;
        }
        if (_es) {
            for (size_t i = 0; i < ranges.size(); ++i) {
                glDrawElements(GL_TRIANGLES, counts[i], GL_UNSIGNED_INT, offsets[i]);
                CountDraw(counts[i] / 3);
            }
        } else {
            glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                                static_cast<GLsizei>(ranges.size()));
            CountDraw(triangles);
        }
    }
}

void Renderer::GatherGrass(TerrainRenderer& t) {
    TerrainRenderer::Gpu& gpu = t.GpuState();
    Vec3 origin = t.GetTransform().Position();
    Vec3 local = _cameraPosition - origin;
    float distance = std::min(t.grass.drawDistance, _settings.grassDistance);
    float density = std::clamp(t.DetailObjectDensity() * _settings.grassDensity, 0.0f, 1.0f);
    // Regather when the camera has moved a quarter of the draw distance: the cells gathered reach
    // the draw distance plus that, so the edge of the drawn grass is never short.
    float moveLimit = distance * 0.25f;
    Vec2 moved(local.x - gpu.grassCentre.x, local.z - gpu.grassCentre.z);
    // The macro variation (broad light and dark patches at three scales) once per tuft, from the
    // same texture and strengths the shader globals hold; a change of them regathers.
    std::shared_ptr<Texture> macro = _globals.GetTexture("_GrassMacroVariation");
    const Image* macroImage = macro && macro->CpuCopy() ? macro->CpuCopy().get() : nullptr;
    const float power = _globals.GetFloat("_GrassMacroPower", 0.0f);
    const float scales[3] = {_globals.GetFloat("_GrassMacroSmall", 0.11f), _globals.GetFloat("_GrassMacroMedium", 0.037f),
                             _globals.GetFloat("_GrassMacroLarge", 0.009f)};
    const std::array<float, 4> variation{power, scales[0], scales[1], scales[2]};
    if (glm::dot(moved, moved) <= moveLimit * moveLimit && gpu.grassDensity == density &&
        gpu.grassRadius == distance && gpu.grassVariation == variation && gpu.grassMacro == macroImage) {
        return;
    }
    const float top = t.grass.tuftHeight * t.grass.maxScale;
    gpu.grassData.clear();
    gpu.grassCells.clear();
    t.Grass().ForEachCell(local, distance + moveLimit, density,
                          [&](Vec2 centre, float size, const GrassTuft* tufts, size_t count) {
                              TerrainRenderer::Gpu::GrassCell cell;
                              cell.first = gpu.grassData.size() / 8;
                              cell.count = count;
                              for (size_t i = 0; i < count; ++i) {
                                  const GrassTuft& g = tufts[i];
                                  Vec3 p = origin + g.position;
                                  float m = 0.5f;
                                  if (macroImage) {
                                      m = 0.0f;
                                      for (float k : scales) m += macroImage->SampleRepeat(Vec2(p.x, p.z) * k).r;
                                      m /= 3.0f;
                                  }
                                  float variation = (1.0f + (m * 2.0f - 1.0f) * power) * (0.85f + 0.3f * g.tint);
                                  // A tuft in the terrain's shadow is as dark as the ground under it.
                                  float sunlit = gpu.shade.Sample(g.position.x, g.position.z);
                                  gpu.grassData.insert(gpu.grassData.end(),
                                                       {p.x, p.y, p.z, g.scale, g.yaw, variation, g.phase, sunlit});
                                  cell.bounds.Encapsulate(p);
                                  cell.bounds.Encapsulate(p + Vec3(0.0f, top, 0.0f));
                              }
                              // Blades lean and sway out of their cell by up to their height.
                              Vec3 pad(top, 0.0f, top);
                              cell.bounds.Encapsulate(origin + Vec3(centre.x - size * 0.5f, cell.bounds.min.y - origin.y, centre.y - size * 0.5f) - pad);
                              cell.bounds.Encapsulate(origin + Vec3(centre.x + size * 0.5f, cell.bounds.max.y - origin.y, centre.y + size * 0.5f) + pad);
                              gpu.grassCells.push_back(cell);
                          });
    gpu.grassCentre = local;
    gpu.grassDensity = density;
    gpu.grassRadius = distance;
    gpu.grassVariation = variation;
    gpu.grassMacro = macroImage;
    gpu.grassVisible.assign(1, static_cast<size_t>(-1));  // forces the next upload
}

void Renderer::DrawGrass(TerrainRenderer& t) {
    if (!t.IsActiveAndEnabled() || !t.GpuState().built) return;
    TerrainRenderer::Gpu& gpu = t.GpuState();
    GatherGrass(t);
    // Only the cells in view go into the instance buffer; it is refilled when that set changes.
    std::vector<size_t> visible;
    for (size_t c = 0; c < gpu.grassCells.size(); ++c) {
        if (BoxVisible(gpu.grassCells[c].bounds, _frustum)) visible.push_back(c);
    }
    if (visible != gpu.grassVisible) {
        std::vector<float> inst;
        for (size_t c : visible) {
            const auto& cell = gpu.grassCells[c];
            inst.insert(inst.end(), gpu.grassData.begin() + static_cast<std::ptrdiff_t>(cell.first * 8),
                        gpu.grassData.begin() + static_cast<std::ptrdiff_t>((cell.first + cell.count) * 8));
        }
        size_t n = inst.size() / 8;
        glBindBuffer(GL_ARRAY_BUFFER, gpu.grassInstances);
        if (n > gpu.grassCapacity) {
            gpu.grassCapacity = n + n / 4;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.grassCapacity * 8 * sizeof(float)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        if (!inst.empty()) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(inst.size() * sizeof(float)), inst.data());
        }
        gpu.grassDrawn = static_cast<int>(n);
        gpu.grassVisible = std::move(visible);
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
    shader->SetFloat("_GrassDistance", gpu.grassRadius);
    shader->SetVec4("_GrassPusher", _globals.GetVector("_GrassPusher", Vec4(0.0f, -1e4f, 0.0f, 0.0f)));
    ApplyRenderState(CullMode::Off, BlendMode::Opaque, true, true);
    // With MSAA the distance fade turns into coverage; without, the shader dithers it.
    shader->SetFloat("_GrassDither", _msaaSamples > 1 ? 0.0f : 1.0f);
    if (_msaaSamples > 1) glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glBindVertexArray(gpu.grassVao);
    int indices = gpu.tuftMesh->IndexCount();
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, count);
    if (_msaaSamples > 1) glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    _stats.instances += count;
    CountDraw(indices / 3 * count);
}

void Renderer::DrawLines() {
    // Every line on the shared material goes into one ribbon mesh and one draw; a line with a
    // material of its own is drawn on its own.
    auto build = [&](MeshData& out, const LineRenderer& line) {
        std::vector<Vec3> pts = line.DrawnPositions();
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
