/*
 * Activates the stick object of the chosen mode and deactivates the other; a null object is
 * skipped.
 */
#include "game/input/DynamicStickController.h"

#include "engine/scene/SceneObject.h"

namespace Scripts::Input {

void DynamicStickController::SetStickMode(Mode mode) {
    if (_dynamicStick) _dynamicStick->SetActive(mode == Mode::DYNAMIC);
    if (_staticStick) _staticStick->SetActive(mode == Mode::STATIC);
}

}  // namespace Scripts::Input
