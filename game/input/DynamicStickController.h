#pragma once

#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Scripts::Input {

// Switches the touch layout between the stick placed where the finger lands and the fixed one,
// by activating one of two scene objects. An entry point for the scene's wiring (a settings
// control); nothing stores the mode.
class DynamicStickController : public engine::CopyableComponent<DynamicStickController> {
public:
    enum class Mode { DYNAMIC = 0, STATIC = 1 };

    engine::SceneObject* _dynamicStick = nullptr;  // layout part with the dynamic stick (scene)
    engine::SceneObject* _staticStick = nullptr;   // layout part with the fixed stick (scene)

    void SetStickMode(Mode mode);
};

}  // namespace Scripts::Input
