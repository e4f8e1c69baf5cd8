#pragma once

#include <chrono>

namespace engine {
class Runtime;
}

namespace App {

// Splits the cost of each physics step into the bike's own loop (every game component's
// physics-step work), the wheels and the physics world, without touching their code: it adds
// timing stages around the "Gameplay", "Wheels" and "PhysicsWorld" stages of the loop.
class StepTimer {
public:
    using Clock = std::chrono::steady_clock;

    struct Split {
        double bike = 0.0;    // µs
        double wheels = 0.0;  // µs
        double world = 0.0;   // µs
    };

    explicit StepTimer(engine::Runtime& runtime);

    // The split of the step that ran last.
    Split Last() const;

private:
    Clock::time_point _bikeStart, _bikeEnd, _wheelsStart, _wheelsEnd, _worldStart, _worldEnd;
};

}  // namespace App
