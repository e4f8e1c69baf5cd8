#pragma once

#include <memory>

#include "game/colliders/CollidersSurfaceMapping.h"

namespace Content {

// Scene-object tags of the riding scenes' colliders; the surface mapping turns them into surfaces.
struct RidingTags {
    static constexpr const char* kDirt = "Dirt";  // earth features and the test grounds
    static constexpr const char* kWood = "Wood";  // plank ramps, the drop deck, the bridge
    static constexpr const char* kRock = "Rock";  // the rock gardens
    static constexpr const char* kTree = "Tree";  // obstacles, not riding surface
    static constexpr const char* kPost = "Post";
    static constexpr const char* kWorldEdge = "WorldEdge";  // the fence round the world
    static constexpr const char* kStartPose = "StartPose";
};

// The mapping every riding scene gives its collider cache.
//
// Terrain paint layers (ParkPaint): 0 dirt -> DIRT, 1 grass -> GRASS, 2 rock -> ROCK and
// 3 forest floor -> DEFAULT. The cache writes each layer's weight into its surface's slot rather
// than adding it, so two layers mapped to one surface would let the later one overwrite the
// earlier: every layer therefore has a surface of its own, and the forest floor takes the
// generic one.
//
// Object tags: "Dirt" -> DIRT, "Wood" -> WOOD, "Rock" -> ROCK, "Tree" and "Post" -> WOOD.
std::shared_ptr<const Scripts::Colliders::CollidersSurfaceMapping> RidingSurfaceMapping();

}  // namespace Content
