#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

namespace Content::Visuals {

// Colours of the rider's kit.
struct RiderLook {
    engine::Color helmet{0.96f, 0.80f, 0.12f, 1.0f};   // yellow
    engine::Color visor{0.10f, 0.10f, 0.11f, 1.0f};
    engine::Color jersey{0.80f, 0.12f, 0.10f, 1.0f};   // red
    engine::Color shorts{0.14f, 0.20f, 0.36f, 1.0f};   // navy
    engine::Color skin{0.86f, 0.66f, 0.52f, 1.0f};
    engine::Color gloves{0.07f, 0.07f, 0.08f, 1.0f};   // black
    engine::Color shoes{0.92f, 0.92f, 0.90f, 1.0f};    // white
    engine::Color socks{0.20f, 0.62f, 0.30f, 1.0f};    // green
};

// Builds the rider's low-poly figure from the Humanoid on `rider` (its skeleton's rest pose), each
// part skinned to the bones it moves with and blended across the joints, and draws it with a
// SkinnedMeshRenderer on a child "RiderVisual" that follows the Humanoid's skinning matrices.
// Returns that child. Throws NotFoundError when `rider` has no Humanoid.
engine::SceneObject& AttachRiderVisual(engine::SceneObject& rider, std::shared_ptr<engine::Material> material,
                                       const RiderLook& look = {});

}  // namespace Content::Visuals
