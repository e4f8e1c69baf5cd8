#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace engine {
class Material;
class Scene;
class TerrainRenderer;
}  // namespace engine

namespace Content::Visuals {

struct ParkLook {
    engine::Color dirt{0.50f, 0.36f, 0.22f, 1.0f};   // packed trail dirt on the built features
    engine::Color wood{0.62f, 0.45f, 0.26f, 1.0f};   // ramp and bridge planks
    engine::Color rock{0.50f, 0.50f, 0.48f, 1.0f};
    engine::Color ground{0.33f, 0.45f, 0.22f, 1.0f}; // test grounds (no paint)
    engine::Color trunk{0.33f, 0.22f, 0.13f, 1.0f};
    engine::Color foliage{0.13f, 0.29f, 0.13f, 1.0f};
    engine::Color post{0.45f, 0.36f, 0.25f, 1.0f};
    // The sun: pitched down from the horizon and turned from +z (degrees), afternoon light from
    // behind the start so the follow view looks down the lit side of the trail.
    float sunPitch = 42.0f;
    float sunYaw = -35.0f;
    float grassDensity = 1.0f;  // share of the scattered tufts drawn (the settings' grass density)
};

// What the windowed game draws of a riding scene, attached in a step of its own so the headless
// simulator stays free of render components: a sun; in the park, the terrain from its layout
// (heights, splat paint, grass from the detail density) and the trees and posts as instanced
// meshes; and every mesh collider under "Ground" (the park's features, the test grounds) as a
// static mesh coloured by its surface tag. Everything shares `material` (a "Lit" one; colours are
// in the vertices and instances). Returns the terrain renderer (null outside the park).
engine::TerrainRenderer* AttachParkVisuals(engine::Scene& scene, std::shared_ptr<engine::Material> material,
                                           const ParkLook& look = {});

}  // namespace Content::Visuals
