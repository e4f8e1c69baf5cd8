#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace engine {
class Texture;
}

namespace Scripts::Shaders {

// Publishes the grass shader's macro variation (a texture of broad light and dark patches sampled
// at three scales) and its strength as global shader values.
class GrassShaderManager : public engine::Component {
public:
    std::shared_ptr<engine::Texture> GrassMacroVariation;  // null keeps the renderer's own
    float GrassMacroPower = 0.4f;
    float GrassMacroSmall = 0.11f;
    float GrassMacroMedium = 0.037f;
    float GrassMacroLarge = 0.009f;

    // Writes the fields to the globals again (after the scene or a setting changed them).
    void SetProperties();

protected:
    uint8_t LoopHooks() const override { return 0; }
    void OnStart() override { SetProperties(); }
};

}  // namespace Scripts::Shaders
