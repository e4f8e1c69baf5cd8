#pragma once

#include "game/utilities/BitFlags.h"

namespace Scripts::Vehicle {

// The tricks the bike recognises, as bit flags held in TricksManager::Type.
enum class TrickType : int {
    NONE = 0,
    MANUAL = 1,
    STOPPIE = 2,
    TRANSITION = 4,  // a manual or stoppie still rising to its target angle
    FAKIE = 8,
    PRELOAD = 16,  // the jump action is held: the rider crouches
    WHIP = 32,
    BACKFLIP = 64,
    FRONTFLIP = 128,
    LEFTSPIN = 256,
    RIGHTSPIN = 512,
};

LOAMLINE_BIT_FLAGS(TrickType)

}  // namespace Scripts::Vehicle
