#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/colliders/CollidersSurfaceMapping.h"
#include "game/colliders/SurfaceType.h"
#include "game/utilities/Property.h"

namespace engine {
class SimWheel;
}

namespace Scripts::Vehicle {

// On each wheel's object: every physics step, the weight of each surface type under the tyre and
// the main surface, published as an observable value (the rolling sound listens to it).
class WheelSurfaceDetector : public engine::Component {
public:
    const Colliders::SurfaceWeights& Weights() const { return _weights; }
    Colliders::SurfaceType MainSurface() const { return _mainSurface.Value(); }
    void RegisterOnSurfaceChange(std::function<void(Colliders::SurfaceType)> action);

    // The first weight above 0.5, else the last positive one, else DEFAULT.
    static Colliders::SurfaceType GetMainSurface(const Colliders::SurfaceWeights& weights);

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;
    uint8_t LoopHooks() const override { return kPhysicsStepHook; }

private:
    engine::SimWheel* _simWheel = nullptr;
    int _surfaces = Colliders::CollidersSurfaceMapping::Surfaces;
    Colliders::SurfaceWeights _weights{};
    Utilities::Property<Colliders::SurfaceType> _mainSurface{Colliders::SurfaceType::DEFAULT};
};

}  // namespace Scripts::Vehicle
