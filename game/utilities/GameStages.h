#pragma once

#include <string_view>

namespace engine {
class Runtime;
}

namespace Scripts::Utilities {

// The game's own stages of the player loop, added to the engine's (engine/scene/LoopSchedule.h has
// the whole order) in one place:
//   "RiderSpring"     fixed step, after "Wheels": the rider's body spring follows the bike's step
//   "RiderPlacement"  frame, after "Routines": the rider's body is placed from the spring, after
//                     the frame's updates and before the visuals and cameras follow it
inline constexpr std::string_view kRiderSpringStage = "RiderSpring";
inline constexpr std::string_view kRiderPlacementStage = "RiderPlacement";

// Adds them to the runtime's schedule; a runtime that has them already is left as it is.
void AddGameStages(engine::Runtime& runtime);

}  // namespace Scripts::Utilities
