/*
 * Looks the spawn actions up once by name and keeps plain pointers to them for other components to
 * use.
 */
#include "game/input/PositionInputProvider.h"

#include "engine/input/InputSystem.h"
#include "game/input/GameActions.h"
#include "engine/scene/Runtime.h"

namespace Scripts::Input {

void PositionInputProvider::OnCreate() {
    engine::InputSystem* input = GetRuntime().FindService<engine::InputSystem>();
    // Without an input system all four pointers stay null, so users must check them.
    if (!input) return;
    Respawn = input->FindAction(GameActions::SpawnRespawn);
    RespawnToMarker = input->FindAction(GameActions::SpawnRespawnToMarker);
    Rollback = input->FindAction(GameActions::SpawnRollback);
    SetMarker = input->FindAction(GameActions::SpawnSetMarker);
}

}  // namespace Scripts::Input
