#pragma once

#include <array>
#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/render/GrassField.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TerrainRenderData.h"
#include "engine/render/TerrainRenderer.h"

namespace engine {
class Material;
class Scene;
class TerrainRenderer;
class Texture;
}  // namespace engine

namespace Content {
struct ParkLayout;
}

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

// The slow part of the models, which needs neither the scene nor a GL context, so a load makes it
// on a worker thread: the features' surface textures and, in the park, the terrain's render data
// (heights, paint, grass density) with its grass scattered.
struct ParkVisualsData {
    // The dirt, wood and rock of the features; each texture is uploaded from its image when the
    // models are attached, unless UploadNextParkTexture has done it before.
    struct Surface {
        const char* name = "";
        engine::Image image;
        std::shared_ptr<engine::Texture> texture;
    };
    std::array<Surface, 3> surfaces;
    std::shared_ptr<const ParkLayout> layout;  // null for the test grounds
    engine::TerrainRenderData terrain;
    engine::GrassField grass;
    // The terrain's chunks (and its own shadow) as a renderer of the given settings would make them
    // before the first draw; made only when the settings are given.
    std::optional<engine::TerrainRenderer::PreparedGeometry> geometry;
};
std::shared_ptr<ParkVisualsData> PrepareParkVisuals(std::shared_ptr<const ParkLayout> layout,
                                                    const engine::RendererSettings* renderer = nullptr,
                                                    const ParkLook& look = {});
// Uploads the next surface texture not on the GPU yet (a load's step each, on the GL thread);
// true once all are.
bool UploadNextParkTexture(ParkVisualsData& data);

// What the windowed game draws of a riding scene, attached in a step of its own so the headless
// simulator stays free of render components: a sun; in the park, the terrain from its layout
// (heights, splat paint, grass from the detail density) and the trees and posts as instanced
// meshes; and every mesh collider under "Ground" (the park's features, the test grounds) as a
// static mesh coloured by its surface tag. Everything shares `material` (a "Lit" one; colours are
// in the vertices and instances). `prepared` (made for the scene's layout) is used up; without
// it the slow part is done here. Returns the terrain renderer (null outside the park).
engine::TerrainRenderer* AttachParkVisuals(engine::Scene& scene, std::shared_ptr<engine::Material> material,
                                           const ParkLook& look = {}, std::shared_ptr<ParkVisualsData> prepared = nullptr);

}  // namespace Content::Visuals
