/*
 * Builds the lookup that turns terrain layer numbers and object tags into surface types for the
 * riding scenes' colliders.
 */
#include "content/park/RidingSurfaces.h"

namespace Content {

using Scripts::Colliders::CollidersSurfaceMapping;
using Scripts::Colliders::SurfaceType;

std::shared_ptr<const CollidersSurfaceMapping> RidingSurfaceMapping() {
    // Each call allocates a new mapping, const behind its pointer. Tags may share a surface, as
    // wood, trees and posts do here; the world edge and start pose tags have no entry.
    return std::make_shared<const CollidersSurfaceMapping>(
        std::vector<Scripts::Colliders::SurfaceMapping<int>>{
            {0, SurfaceType::DIRT}, {1, SurfaceType::GRASS}, {2, SurfaceType::ROCK}, {3, SurfaceType::DEFAULT}},
        std::vector<Scripts::Colliders::SurfaceMapping<std::string>>{{RidingTags::kDirt, SurfaceType::DIRT},
                                                                     {RidingTags::kWood, SurfaceType::WOOD},
                                                                     {RidingTags::kRock, SurfaceType::ROCK},
                                                                     {RidingTags::kTree, SurfaceType::WOOD},
                                                                     {RidingTags::kPost, SurfaceType::WOOD}});
}

}  // namespace Content
