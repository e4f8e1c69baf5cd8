#include "app/sim/StepTimer.h"

#include <climits>

#include "engine/scene/Runtime.h"
#include "engine/vehicle/SimWheel.h"

namespace App {

StepTimer::StepTimer(engine::Runtime& runtime) : _runtime(runtime) {
    _runtime.AddHook(engine::LoopPhase::PhysicsStep, [this] { _worldStart = Clock::now(); });
}

void StepTimer::CloseWorldBracket() {
    _runtime.AddHook(engine::LoopPhase::PhysicsStep, [this] { _worldEnd = Clock::now(); });
}

void StepTimer::AddMarkers(engine::SceneObject& host) {
    host.AddComponent<Marker>(&_first, INT_MIN);
    host.AddComponent<Marker>(&_beforeWheels, engine::SimWheel::kExecutionOrder - 1);
    host.AddComponent<Marker>(&_afterWheels, INT_MAX);
}

StepTimer::Split StepTimer::Last() const {
    auto us = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::micro>(b - a).count();
    };
    return {us(_first, _beforeWheels), us(_beforeWheels, _afterWheels), us(_worldStart, _worldEnd)};
}

}  // namespace App
