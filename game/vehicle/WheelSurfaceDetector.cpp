/*
 * Works out which surface a wheel is rolling on. Each physics step takes the contact collider from
 * the wheel, asks the collider cache for its surface weights and reduces them to one main surface,
 * which goes to the registered listeners' property.
 */
#include "game/vehicle/WheelSurfaceDetector.h"

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/colliders/CollidersCache.h"

namespace Scripts::Vehicle {

using Colliders::SurfaceType;
using Colliders::SurfaceWeights;

void WheelSurfaceDetector::OnCreate() {
    // Fetched once and required here, because OnPhysicsStep uses the pointer without a check.
    _simWheel = Object().GetComponent<engine::SimWheel>();
    if (!_simWheel) {
        throw engine::MissingComponentError(engine::Format(
            "An {0} component must be attached to a parent scenelet of {1}", "SimWheel", Object().Name()));
    }
    _weights.fill(0.0f);
}

void WheelSurfaceDetector::RegisterOnSurfaceChange(std::function<void(SurfaceType)> action) {
    _mainSurface.OnChanged.Add(std::move(action));
}

SurfaceType WheelSurfaceDetector::GetMainSurface(const SurfaceWeights& weights) {
    int result = 0;
    for (int i = 0; i < static_cast<int>(weights.size()); ++i) {
        // Strictly above one half: weights of 0.3, 0.5 and 0.2 have no such majority, so the last
        // positive one, index 2, is returned.
        if (weights[static_cast<size_t>(i)] > 0.5f) return static_cast<SurfaceType>(i);
        if (weights[static_cast<size_t>(i)] > 0.0f) result = i;
    }
    return static_cast<SurfaceType>(result);
}

void WheelSurfaceDetector::OnPhysicsStep() {
    if (_simWheel->IsGrounded()) {
        // An unknown collider abandons this step's query: weights and surface keep their values.
        Colliders::ICachedCollider* cached =
            Colliders::CollidersCache::Of(GetRuntime()).TryFind(_simWheel->ContactCollider());
        if (!cached) return;
        _weights = cached->GetSurfaceWeights(_simWheel->Contact());
    } else {
        // In the air all weights are zero, so the main surface falls back to index 0.
        _weights = SurfaceWeights{};
    }
    _mainSurface.SetValue(GetMainSurface(_weights));
}

}  // namespace Scripts::Vehicle
