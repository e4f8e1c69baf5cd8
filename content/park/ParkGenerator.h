#pragma once

#include "content/park/ParkLayout.h"
#include "content/park/ParkSettings.h"

namespace Content {

// Generates the park from its settings. Pure: no scene objects, no physics; every number comes
// from the seed, so the same settings give a bit-identical layout on the same build.
class ParkGenerator {
public:
    // Throws ArgumentError for settings it cannot build (a resolution below 3, a trail whose turns
    // do not fit between its waypoints).
    static ParkLayout Generate(const ParkSettings& settings = {});
};

}  // namespace Content
