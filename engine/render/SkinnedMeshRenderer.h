#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;
class Mesh;

// Draws a skinned mesh at its object's transform: each vertex follows up to four bones by its
// weights (linear-blend skinning on the GPU). `bones` points at `boneCount` matrices in the
// object's frame, each the bone's current matrix times its inverse bind matrix; whoever poses the
// skeleton owns them and keeps them alive while this renderer is. The material is drawn with its
// shader's "SKINNED" variant; shadows with the skinned shadow caster.
class SkinnedMeshRenderer : public CopyableComponent<SkinnedMeshRenderer> {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    const Mat4* bones = nullptr;
    int boneCount = 0;
    bool castShadows = true;

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
