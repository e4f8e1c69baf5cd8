#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;
class Mesh;

// Many copies of one mesh in one draw call: trees, rocks, props. Instances are placed relative
// to the object's transform.
class InstancedRenderer : public CopyableComponent<InstancedRenderer> {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool castShadows = true;
    // A cheaper model for instances beyond the renderer's instance level-of-detail distance; null
    // draws `mesh` at every distance. Each instance is culled against the view on its own.
    std::shared_ptr<Mesh> farMesh;
    float drawDistance = 0.0f;  // instances further than this are not drawn (m); 0: the renderer's limit

    void SetInstances(std::vector<Mat4> matrices, std::vector<Color> colors = {});
    void AddInstance(const Mat4& matrix, const Color& color = {});
    const std::vector<Mat4>& Matrices() const { return _matrices; }
    const std::vector<Color>& Colors() const { return _colors; }
    size_t InstanceCount() const { return _matrices.size(); }
    uint64_t Revision() const { return _revision; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Mat4> _matrices;
    std::vector<Color> _colors;
    uint64_t _revision = 1;
};

}  // namespace engine
