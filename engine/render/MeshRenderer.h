#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;
class Mesh;

// Draws a mesh with a material at its object's transform. A static renderer (`isStatic`, set
// before it is enabled) is merged with the other static renderers of its material into one
// combined mesh; its object must not move afterwards (moving it has no visible effect).
class MeshRenderer : public CopyableComponent<MeshRenderer> {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    // What the shadow map draws in its place, when set: a coarser model whose shadow looks the
    // same at the map's resolution (not for static renderers).
    std::shared_ptr<Mesh> shadowMesh;
    bool castShadows = true;
    bool isStatic = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
