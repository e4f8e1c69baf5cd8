/*
 * Moves a preload towards its stick-scaled goal, draining to zero when the stick is released.
 */
#include "game/vehicle/Preload.h"

#include "engine/core/Math.h"

namespace Scripts::Vehicle {

void Preload::calc(float control, float deltaTime) {
    value = engine::MoveTowards(value, scale * control, speed * deltaTime);
}

}  // namespace Scripts::Vehicle
