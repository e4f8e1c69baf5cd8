#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Scripts::Colliders {

// What a tyre rolls on. The numbers index every surface-weight array.
enum class SurfaceType {
    DEFAULT = 0,
    DIRT = 1,
    GRASS = 2,
    ROCK = 3,
    WOOD = 4,
};

inline constexpr std::array<SurfaceType, 5> kAllSurfaceTypes{SurfaceType::DEFAULT, SurfaceType::DIRT,
                                                            SurfaceType::GRASS, SurfaceType::ROCK, SurfaceType::WOOD};

// Weight of each surface type under a contact, indexed by the type's number.
using SurfaceWeights = std::array<float, kAllSurfaceTypes.size()>;

std::string_view ToString(SurfaceType surface);
// "DIRT" -> DIRT; nothing for a name that is not a surface type.
std::optional<SurfaceType> ParseSurfaceType(std::string_view name);

}  // namespace Scripts::Colliders
