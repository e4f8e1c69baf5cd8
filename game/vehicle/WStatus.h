#pragma once

#include "game/utilities/BitFlags.h"

namespace Scripts::Vehicle {

// Which wheels touch the ground and which of the grounded ones slide, as bit flags. 0 = both
// wheels in the air.
enum class WStatus : int {
    FRONTGROUNDED = 1,
    REARGROUNDED = 2,
    FRONTDRIFT = 4,
    REARDRIFT = 8,
};

LOAMLINE_BIT_FLAGS(WStatus)

// At least one of the two grounded bits.
constexpr bool IsGrounded(WStatus status) {
    return HasAny(status, WStatus::FRONTGROUNDED | WStatus::REARGROUNDED);
}

}  // namespace Scripts::Vehicle
