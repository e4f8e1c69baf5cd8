#pragma once

#include <chrono>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Runtime;
}

namespace App {

// Splits the cost of each physics step into the bike's own loop (every game component's
// physics-step work), the wheels and the physics world, without touching their code: marker
// components run first, between the game components and the wheels (which run at a later
// execution order), and last; two physics hooks bracket the world's step.
class StepTimer {
public:
    using Clock = std::chrono::steady_clock;

    struct Split {
        double bike = 0.0;    // µs
        double wheels = 0.0;  // µs
        double world = 0.0;   // µs
    };

    // Install before the physics world exists, so the first hook runs before its step.
    explicit StepTimer(engine::Runtime& runtime);
    // Call once the scene is built: adds the marker components to `host`.
    void AddMarkers(engine::SceneObject& host);
    // Call after the physics world was created, to close the world bracket.
    void CloseWorldBracket();

    // The split of the step that ran last.
    Split Last() const;

private:
    class Marker : public engine::Component {
    public:
        Marker(Clock::time_point* slot, int order) : _slot(slot), _order(order) {}
        int ExecutionOrder() const override { return _order; }

    protected:
        void OnPhysicsStep() override { *_slot = Clock::now(); }

    private:
        Clock::time_point* _slot;
        int _order;
    };

    engine::Runtime& _runtime;
    Clock::time_point _first, _beforeWheels, _afterWheels, _worldStart, _worldEnd;
};

}  // namespace App
