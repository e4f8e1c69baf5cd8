/*
 * Turns a source's movement into a wind vector and a running clock for a cloth material. Physics
 * steps measure the velocity from successive positions; frames map its speed onto the limits and
 * advance the clock.
 */
#include "game/environment/WindClothController.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/utilities/ExtensionMethods.h"

namespace Scripts::Shaders {

void WindClothController::OnCreate() {
    _velocityLimitsMs = Utilities::Limit(VelocityLimits.min / 3.6f, VelocityLimits.max / 3.6f);
}

void WindClothController::OnStart() {
    // The limits may have been set after creation, by the scene.
    _velocityLimitsMs = Utilities::Limit(VelocityLimits.min / 3.6f, VelocityLimits.max / 3.6f);
    auto* renderer = Object().GetComponent<engine::MeshRenderer>();
    if (!renderer) {
        throw engine::NotFoundError(
            engine::Format("A {0} component must be attached to the object of {1}", "MeshRenderer", "WindClothController"));
    }
    if (renderer->material) {
        _material = renderer->material->Clone();
        renderer->material = _material;
    }
    // Taking the present position as the previous one keeps the first step from measuring a jump
    // from the origin.
    if (VelocitySource) _prevPosition = VelocitySource->Position();
}

void WindClothController::OnPhysicsStep() {
    if (!VelocitySource) return;
    const engine::Vec3 position = VelocitySource->Position();
    _velocity = Utilities::ExtensionMethods::Velocity(position, _prevPosition, GetRuntime().GetTime().FixedDeltaTime());
    _prevPosition = position;
}

void WindClothController::OnFrame() {
    const float s = glm::length(_velocity);
    const float range = _velocityLimitsMs.max - _velocityLimitsMs.min;
    // Equal limits would divide by zero, so they give no flutter at all.
    const float k = range == 0.0f ? 0.0f : std::clamp((s - _velocityLimitsMs.min) / range, 0.0f, 1.0f);
    // Squaring k softens the low end. With limits of 0 to 30 km/h, 15 km/h gives k 0.5 and a
    // vector of length 0.25. The tiny-speed test avoids dividing by zero.
    const engine::Vec3 n = s > 1e-5f ? _velocity / s * (k * k) : engine::Vec3(0.0f);
    // Adding up rate times frame time keeps the flutter's phase continuous when the speed changes;
    // at length 0.25 the clock runs at a quarter of real time.
    _time += glm::length(n) * GetRuntime().GetTime().DeltaTime();
    if (_material) {
        _material->SetVector("_objectVelocity", engine::Vec4(n, 0.0f));
        _material->SetFloat("_t", _time);
    }
}

}  // namespace Scripts::Shaders
