#pragma once

#include "engine/input/InputAction.h"
#include "engine/scene/Component.h"

namespace Scripts::Input {

// Hands the four "Spawn" actions to the respawn component on the same object, which subscribes
// to their performed events when it starts. The actions are resolved at creation, so they are
// there before any component of the scene starts, whatever the start order.
class PositionInputProvider : public engine::CopyableComponent<PositionInputProvider> {
public:
    engine::InputAction* Respawn = nullptr;          // "Spawn/Respawn"
    engine::InputAction* RespawnToMarker = nullptr;  // "Spawn/RespawnToMarker"
    engine::InputAction* SetMarker = nullptr;        // "Spawn/SetMarker"
    engine::InputAction* Rollback = nullptr;         // "Spawn/Rollback"

    PositionInputProvider() = default;
    PositionInputProvider(const PositionInputProvider& other) : engine::CopyableComponent<PositionInputProvider>(other) {}

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnCreate() override;
};

}  // namespace Scripts::Input
