#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Light;
class Material;
}  // namespace engine

namespace Scripts::Shaders {

// Sets the wind direction in which the sky's clouds drift, and in which the clouds' shadows (the
// sun light's cookie) move with them.
class CloudMovementController : public engine::Component {
public:
    float WindDirection = 0.0f;  // compass angle about the world's up axis (degrees); 0 = +z

    // The drift direction for a compass angle: +z turned about up, so 90 degrees gives +x.
    static engine::Vec3 DriftDirection(float degrees);

    // Found when it starts (the renderer's sky, the scene's first light and its cookie); a scene
    // or a test may set them before.
    std::shared_ptr<engine::Material> SkyboxMaterial;
    engine::Light* SunLight = nullptr;
    std::shared_ptr<engine::Material> CloudShadowsMaterial;

protected:
    uint8_t LoopHooks() const override { return kFrameHook; }
    void OnStart() override;
    void OnFrame() override;

private:
    void Apply();
};

}  // namespace Scripts::Shaders
