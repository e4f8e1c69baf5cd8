/*
 * Feeds one wind direction to two materials in the space each needs: world space for the sky, the
 * sun's local space for its shadow cookie. At start it fills only the references still null, and
 * the light has to be found before the cookie, which is read from it. Every frame then writes both
 * again, so a changed WindDirection or a turned sun takes effect without a restart.
 */
#include "game/environment/CloudMovementController.h"

#include <cmath>

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace Scripts::Shaders {

// Always level and of unit length: 45 degrees gives about (0.707, 0, 0.707).
engine::Vec3 CloudMovementController::DriftDirection(float degrees) {
    const float r = degrees * engine::kDeg2Rad;
    return engine::Vec3(std::sin(r), 0.0f, std::cos(r));
}

void CloudMovementController::OnStart() {
    if (!SkyboxMaterial) {
        if (auto* renderer = GetRuntime().FindService<engine::Renderer>()) SkyboxMaterial = renderer->SkyMaterial();
    }
    if (!SunLight) SunLight = GetRuntime().Scenes().FindComponent<engine::Light>();
    if (!CloudShadowsMaterial && SunLight) CloudShadowsMaterial = SunLight->cookieMaterial;
    Apply();
}

void CloudMovementController::OnFrame() {
    Apply();
}

void CloudMovementController::Apply() {
    const engine::Vec3 d = DriftDirection(WindDirection);
    if (SkyboxMaterial) SkyboxMaterial->SetVector("_Flow_Direction", engine::Vec4(d, 0.0f));
    if (SunLight && CloudShadowsMaterial) {
        // The cookie is projected from the light: its drift is the wind in the light's frame, negated.
        const engine::Vec3 e = SunLight->GetTransform().InverseTransformDirection(d);
        CloudShadowsMaterial->SetVector("_Direction", engine::Vec4(-e, 0.0f));
    }
}

}  // namespace Scripts::Shaders
