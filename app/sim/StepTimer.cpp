/*
 * Times three parts of a physics step by placing an extra stage before and after each one, whose
 * hook writes the clock into one of six fields. Last subtracts the pairs when asked, so it
 * reflects the latest stamps.
 */
#include "app/sim/StepTimer.h"

#include <string>

#include "engine/scene/Runtime.h"

namespace App {

namespace {

// A fixed-step stage of its own right before or after `anchor`, whose hook stamps `slot`.
void Stamp(engine::Runtime& runtime, std::string_view anchor, bool before, StepTimer::Clock::time_point* slot) {
    // The name joins side and anchor to keep the six stages distinct, since Attach finds its stage
    // by name.
    const engine::LoopStage stage{std::string("StepTimer") + (before ? "Before" : "After") + std::string(anchor),
                                  engine::StageClock::FixedStep, false};
    if (before) {
        runtime.AddStageBefore(anchor, stage);
    } else {
        runtime.AddStageAfter(anchor, stage);
    }
    // The hook keeps a raw pointer, so the timer must outlive the frames and never move.
    runtime.Attach(stage.name, [slot] { *slot = StepTimer::Clock::now(); });
}

}  // namespace

StepTimer::StepTimer(engine::Runtime& runtime) {
    Stamp(runtime, engine::stages::kGameplay, true, &_bikeStart);
    Stamp(runtime, engine::stages::kGameplay, false, &_bikeEnd);
    Stamp(runtime, engine::stages::kWheels, true, &_wheelsStart);
    Stamp(runtime, engine::stages::kWheels, false, &_wheelsEnd);
    Stamp(runtime, engine::stages::kPhysicsWorld, true, &_worldStart);
    Stamp(runtime, engine::stages::kPhysicsWorld, false, &_worldEnd);
}

// Before any step has run, all stamps are equal and the split is zero.
StepTimer::Split StepTimer::Last() const {
    auto us = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::micro>(b - a).count();
    };
    return {us(_bikeStart, _bikeEnd), us(_wheelsStart, _wheelsEnd), us(_worldStart, _worldEnd)};
}

}  // namespace App
