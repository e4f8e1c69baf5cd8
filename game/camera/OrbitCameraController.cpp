/*
 * Looks up the free-look camera on its own object once at start, then flips both recentering flags
 * together from the two entry points. Only the enabled flags are written; the other recentering
 * settings keep their values.
 */
#include "game/camera/OrbitCameraController.h"

#include "engine/camera/FreeLookCamera.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace Scripts::Camera {

void OrbitCameraController::OnStart() {
    _freeLook = Object().GetComponent<engine::FreeLookCamera>();
    if (!_freeLook) {
        engine::Log::Warning(engine::Format("Could not find a {0}, this {1} script will be disabled", "FreeLookCamera",
                                            "OrbitCameraController"));
        SetEnabled(false);
    }
}

void OrbitCameraController::EnableOrbit() {
    // Also covers a call that arrives before OnStart has run.
    if (!_freeLook) return;
    _freeLook->Settings().headingRecentering.enabled = false;
    _freeLook->Settings().yAxisRecentering.enabled = false;
}

void OrbitCameraController::DisableOrbit() {
    if (!_freeLook) return;
    _freeLook->Settings().headingRecentering.enabled = true;
    _freeLook->Settings().yAxisRecentering.enabled = true;
}

}  // namespace Scripts::Camera
