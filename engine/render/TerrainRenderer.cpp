/*
 * Keeps a terrain's data, scattered grass and prepared geometry together, and flags the GPU side
 * as out of date when the data changes. SetData drops prepared geometry, so SetPreparedGeometry
 * has to follow it.
 */
#include "engine/render/TerrainRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

// Zero names were never created. The GL context must still be current here.
TerrainRenderer::~TerrainRenderer() {
    if (_gpu.grassVao) glDeleteVertexArrays(1, &_gpu.grassVao);
    if (_gpu.grassInstances) glDeleteBuffers(1, &_gpu.grassInstances);
}

void TerrainRenderer::SetData(TerrainRenderData data) {
    _data = std::move(data);
    _prepared.reset();
    // Reads `grass` as it stands now, so the settings must be filled in before this call.
    _grass.Build(_data, grass);
    _gpuDirty = true;
}

void TerrainRenderer::SetData(TerrainRenderData data, GrassField grassField) {
    _data = std::move(data);
    _prepared.reset();
    _grass = std::move(grassField);
    _gpuDirty = true;
}

// Uses its arguments alone, touching no renderer state. The shade is baked first because the
// chunks are built with it.
TerrainRenderer::PreparedGeometry TerrainRenderer::PrepareGeometry(const TerrainRenderData& data, int chunkQuads,
                                                                   int levels, const Vec3* towardsSun) {
    PreparedGeometry g;
    g.chunkQuads = chunkQuads;
    g.levels = levels;
    g.baked = towardsSun != nullptr;
    if (towardsSun) {
        g.towardsSun = *towardsSun;
        g.shade = TerrainShade::Bake(data, *towardsSun);
    }
    g.chunks.Build(data, chunkQuads, levels, g.shade.Empty() ? nullptr : &g.shade);
    return g;
}

void TerrainRenderer::SetPreparedGeometry(PreparedGeometry geometry) { _prepared = std::move(geometry); }

// One attempt only: a mismatch discards the geometry too. The sun must equal the vector given to
// PrepareGeometry exactly, length included.
bool TerrainRenderer::TakePreparedGeometry(int chunkQuads, int levels, const Vec3* towardsSun, PreparedGeometry& out) {
    if (!_prepared) return false;
    const PreparedGeometry& g = *_prepared;
    const bool same = g.chunkQuads == chunkQuads && g.levels == levels && g.baked == (towardsSun != nullptr) &&
                      (!towardsSun || g.towardsSun == *towardsSun);
    if (same) out = std::move(*_prepared);
    _prepared.reset();
    return same;
}

void TerrainRenderer::SetDetailObjectDensity(float density) {
    _detailDensity = std::clamp(density, 0.0f, 1.0f);
}

void TerrainRenderer::OnEnable() {
    // Registers a raw pointer, which OnDisable takes back.
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Add(this);
}

void TerrainRenderer::OnDisable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Remove(this);
}

}  // namespace engine
