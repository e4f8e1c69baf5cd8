/*
 * Copies a wheel's simulation state and centre at construction, and hands the state back on
 * restore.
 */
#include "game/respawn/WheelState.h"

namespace Scripts::Vehicle::Respawn {

WheelState::WheelState(const engine::SimWheel& wheel) : Wheel(wheel.GetState()), Position(wheel.WheelCenter()) {}

void WheelState::SetState(engine::SimWheel& wheel) const { wheel.SetState(Wheel); }

}  // namespace Scripts::Vehicle::Respawn
