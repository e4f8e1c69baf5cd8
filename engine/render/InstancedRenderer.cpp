/*
 * Holds instance matrices and colours as parallel arrays of equal length, and raises a revision
 * number on each change so that a reader can tell when its copy is out of date.
 */
#include "engine/render/InstancedRenderer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void InstancedRenderer::SetInstances(std::vector<Mat4> matrices, std::vector<Color> colors) {
    _matrices = std::move(matrices);
    _colors = std::move(colors);
    // Missing colours are filled with the default and surplus ones dropped, which keeps the index
    // shared by both arrays valid.
    _colors.resize(_matrices.size(), Color{});
    ++_revision;
}

void InstancedRenderer::AddInstance(const Mat4& matrix, const Color& color) {
    _matrices.push_back(matrix);
    _colors.push_back(color);
    ++_revision;
}

void InstancedRenderer::OnEnable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Add(this);
}

void InstancedRenderer::OnDisable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Remove(this);
}

}  // namespace engine
