#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// The sun: a directional light shining along its object's forward axis.
class Light : public CopyableComponent<Light> {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.1f;       // multiplies the colour
    bool shadows = true;          // casts the shadow map
    float shadowStrength = 0.85f; // 0 no darkening in shadow, 1 only ambient light there

    Vec3 Direction() const;  // the way the light travels (unit)

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
