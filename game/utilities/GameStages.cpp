/*
 * Hooks two game stages into the player loop, one on the fixed-step clock and one on the scaled
 * frame clock, each after an engine stage.
 */
#include "game/utilities/GameStages.h"

#include <string>

#include "engine/scene/Runtime.h"

namespace Scripts::Utilities {

void AddGameStages(engine::Runtime& runtime) {
    runtime.AddStageAfter(engine::stages::kWheels,
                          {std::string(kRiderSpringStage), engine::StageClock::FixedStep, false});
    runtime.AddStageAfter(engine::stages::kRoutines,
                          {std::string(kRiderPlacementStage), engine::StageClock::ScaledFrame, true});
}

}  // namespace Scripts::Utilities
