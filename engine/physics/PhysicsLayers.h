#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/physics/LayerMask.h"

namespace engine {

// The names of the 32 physics layers, shared by every world in the process (layer numbers are
// stored on scene objects, so a name must mean the same number everywhere).
class PhysicsLayers {
public:
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kGround = 8;
    static constexpr int kRagdollColliders = 9;
    // Layers below this number are the engine's; Add hands out numbers from here on.
    static constexpr int kFirstContentLayer = 8;

    static PhysicsLayers& Instance();

    int NameToLayer(std::string_view name) const;  // -1 when unknown
    std::string LayerToName(int layer) const;      // "" when unnamed or out of range

    // Names layer `layer`. Throws ArgumentError for a number outside 0..31 or a name that another
    // layer already has.
    void Define(int layer, std::string name);
    // Names the first unnamed content layer and returns its number; a name that already exists
    // returns its layer. Throws ArgumentError when all 32 layers are named.
    int Add(std::string name);

private:
    PhysicsLayers();
    std::array<std::string, LayerMask::kLayerCount> _names;
};

}  // namespace engine
