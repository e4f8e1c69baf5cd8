#include "game/input/PositionInputProvider.h"

#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"

namespace Scripts::Input {

void PositionInputProvider::OnCreate() {
    engine::InputSystem* input = GetRuntime().FindService<engine::InputSystem>();
    if (!input) return;
    Respawn = input->FindAction("Spawn/Respawn");
    RespawnToMarker = input->FindAction("Spawn/RespawnToMarker");
    Rollback = input->FindAction("Spawn/Rollback");
    SetMarker = input->FindAction("Spawn/SetMarker");
}

}  // namespace Scripts::Input
