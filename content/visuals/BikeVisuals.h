#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace engine {
class Material;
class SceneObject;
class Transform;
}  // namespace engine

namespace Content::Visuals {

class WheelVisual;

// Colours of the bike (the rider's kit is RiderLook).
struct BikeLook {
    engine::Color frame{0.05f, 0.55f, 0.62f, 1.0f};      // teal
    engine::Color swingArm{0.05f, 0.50f, 0.57f, 1.0f};
    engine::Color metal{0.62f, 0.63f, 0.66f, 1.0f};      // bar, stanchions, spokes
    engine::Color dark{0.09f, 0.09f, 0.10f, 1.0f};       // tyres, grips, saddle, pedals
    engine::Color rim{0.18f, 0.18f, 0.20f, 1.0f};
    engine::Color forkLowers{0.85f, 0.42f, 0.08f, 1.0f}; // orange
};

// What the windowed game adds to a built bike so it can be seen; the bike's own objects and
// simulation are untouched.
struct BikeVisualObjects {
    engine::SceneObject* frame = nullptr;
    engine::SceneObject* swingArm = nullptr;
    engine::SceneObject* frontWheel = nullptr;  // the wheel models (not the SimWheel objects)
    engine::SceneObject* rearWheel = nullptr;
    engine::SceneObject* rider = nullptr;  // the rider's drawn figure (a child of "Rider")
    engine::SceneObject* head = nullptr;   // the rider's head bone
    // Where the head camera belongs, in the head bone's frame, and the chest camera, in the Rider
    // object's frame.
    engine::Vec3 eyes{0.0f};
    engine::Vec3 chest{0.0f};
};

// Builds the bike's models in code from the prefab's parts (found by name under `bike`, the root
// BuildBike returns) and attaches them with render components: the frame on the root, the swing
// arm following the rear wheel, the fork and bar under the steering object, wheel models placed at
// the SimWheels each frame, crank arms and pedals on the crank, lever blades on the levers, and the
// rider's skinned figure on "Rider" (AttachRiderVisual). Every part shares `material` (a "Lit" one; the colours are in the
// vertices). Throws NotFoundError naming a part the prefab lacks.
BikeVisualObjects AttachBikeVisuals(engine::SceneObject& bike, std::shared_ptr<engine::Material> material,
                                    const BikeLook& look = {});

}  // namespace Content::Visuals
