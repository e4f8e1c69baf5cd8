#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace Scripts::MeshManipulation {

// Drapes a flat decal mesh (tyre tracks, a trail sign's mark) over the ground beneath it, once,
// when it starts: every vertex is cast down the object's backward axis (-z) onto what is there and
// lifted VerticalOffset off it. Needs a MeshRenderer with a mesh on its object; it takes its own
// copies of that renderer's mesh and material.
class DecalMeshProjector : public engine::Component {
public:
    float TracksFalloff = 2.0f;
    float DecalFalloff = 1.0f;
    engine::Vec2 Tiling{3.0f, 1.75f};
    engine::Color TracksColor{66.0f / 255.0f, 62.0f / 255.0f, 62.0f / 255.0f, 1.0f};
    float VerticalOffset = 0.01f;  // local units along +z

    static constexpr float kMaxProjection = 50.0f;

    const std::shared_ptr<engine::Mesh>& Mesh() const { return _mesh; }
    const std::shared_ptr<engine::Material>& InstanceMaterial() const { return _instanceMaterial; }

protected:
    uint8_t LoopHooks() const override { return 0; }
    void OnStart() override;
    void OnDestroy() override;

private:
    std::shared_ptr<engine::Mesh> _mesh;
    std::shared_ptr<engine::Material> _instanceMaterial;
};

}  // namespace Scripts::MeshManipulation
