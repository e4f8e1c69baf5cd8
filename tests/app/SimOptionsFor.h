#pragma once

#include <string>

#include "app/sim/SimOptions.h"

// A simulator run of `seconds` on `scene` with the source tree's assets.
inline App::SimOptions SimOptionsFor(const std::string& scene, double seconds) {
    App::SimOptions o;
    o.scene = scene;
    o.seconds = seconds;
    o.dataFolder = std::string(LOAMLINE_SOURCE_DIR) + "/assets";
    return o;
}
