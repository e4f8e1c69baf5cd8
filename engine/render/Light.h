#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;

// The sun: a directional light shining along its object's forward axis.
class Light : public CopyableComponent<Light> {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.1f;        // multiplies the colour
    bool shadows = true;           // casts the shadow map
    float shadowStrength = 0.85f;  // 0 no darkening in shadow, 1 only ambient light there
    // The cloud-shadow cookie's material; the renderer gives the light one when it registers.
    // Its "_Direction" (xyz, in this light's frame, negated) sets where the cloud shadows drift.
    std::shared_ptr<Material> cookieMaterial;

    Vec3 Direction() const;  // the way the light travels (unit)

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
