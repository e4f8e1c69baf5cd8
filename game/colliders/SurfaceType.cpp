/*
 * Maps surface types to names and back; parsing searches kAllSurfaceTypes using the same names
 * ToString returns, so a new type needs both a case in the switch and an entry in that array.
 */
#include "game/colliders/SurfaceType.h"

namespace Scripts::Colliders {

std::string_view ToString(SurfaceType surface) {
    switch (surface) {
        case SurfaceType::DEFAULT: return "DEFAULT";
        case SurfaceType::DIRT: return "DIRT";
        case SurfaceType::GRASS: return "GRASS";
        case SurfaceType::ROCK: return "ROCK";
        case SurfaceType::WOOD: return "WOOD";
    }
    return "";
}

std::optional<SurfaceType> ParseSurfaceType(std::string_view name) {
    for (SurfaceType surface : kAllSurfaceTypes) {
        if (ToString(surface) == name) return surface;
    }
    return std::nullopt;
}

}  // namespace Scripts::Colliders
