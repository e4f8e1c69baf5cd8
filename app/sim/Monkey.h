#pragma once

#include <cstdint>

#include "engine/input/InputRecording.h"

namespace App {

// A random ride for soaking the simulation: from a seed, a sequence of key presses over `seconds`
// that works every action of the bike's map — pedal and brake, steering both ways, the air-control
// stick's four directions, the jump (single presses, and the tap-then-hold that preloads it), the
// wheel lock's double tap, the ground trick — held for random times, several at once. The same
// seed gives the same ride on every machine.
engine::InputRecording MonkeyRide(uint64_t seed, double seconds);

}  // namespace App
