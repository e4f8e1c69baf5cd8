#pragma once

namespace engine {

// Where an action (or one of its interactions) is in its press cycle. Waiting: nothing is in
// progress; Started: an interaction has begun; Performed: it completed; Canceled: it was given up.
// A disabled action is Disabled.
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

const char* ToString(InputActionPhase phase);

}  // namespace engine
