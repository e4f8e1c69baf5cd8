/*
 * Eases a speed-based widening towards its target each frame, then writes the brain's field of
 * view plus that widening to the camera.
 */
#include "content/visuals/BrainLens.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace Content::Visuals {

void BrainLens::OnAfterFrame() {
    auto* brain = Object().GetComponent<engine::CameraBrain>();
    auto* camera = Object().GetComponent<engine::Camera>();
    if (!brain || !camera) return;
    float target = 0.0f;
    if (SpeedBody && SpeedCamera && brain->ActiveCamera() == SpeedCamera) {
        // By default 20 m/s gives 7 degrees, and 30 m/s is capped at 9.
        target = std::min(glm::length(SpeedBody->Velocity()) * FovPerSpeed, MaxSpeedFov);
    }
    const float dt = GetRuntime().GetTime().DeltaTime();
    // Closes about 63% of the gap per SpeedFovTime, whatever the frame rate; zero or less jumps
    // straight there.
    _speedFov += (target - _speedFov) * (SpeedFovTime > 0.0f ? 1.0f - std::exp(-dt / SpeedFovTime) : 1.0f);
    camera->fieldOfView = brain->State().fovDegrees + _speedFov;
}

}  // namespace Content::Visuals
