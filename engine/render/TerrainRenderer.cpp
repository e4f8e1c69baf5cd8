#include "engine/render/TerrainRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

TerrainRenderer::~TerrainRenderer() {
    if (_gpu.grassVao) glDeleteVertexArrays(1, &_gpu.grassVao);
    if (_gpu.grassInstances) glDeleteBuffers(1, &_gpu.grassInstances);
}

void TerrainRenderer::SetData(TerrainRenderData data) {
    _data = std::move(data);
    _grass.Build(_data, grass);
    _gpuDirty = true;
}

void TerrainRenderer::SetData(TerrainRenderData data, GrassField grassField) {
    _data = std::move(data);
    _grass = std::move(grassField);
    _gpuDirty = true;
}

void TerrainRenderer::SetDetailObjectDensity(float density) {
    _detailDensity = std::clamp(density, 0.0f, 1.0f);
}

void TerrainRenderer::OnEnable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Add(this);
}

void TerrainRenderer::OnDisable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Remove(this);
}

}  // namespace engine
