#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of the 32 physics layers, as used by ray and line casts and by the collision matrix.
// Layer names live in one process-wide table (PhysicsLayers); the built-in ones are
//   0 "Default", 2 "Ignore Raycast", 8 "Ground", 9 "RagdollColliders";
// content names more with PhysicsLayers::Instance().Define or Add.
class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : _bits(bits) {}

    constexpr uint32_t Value() const { return _bits; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (_bits & (1u << layer)) != 0;
    }
    constexpr bool Empty() const { return _bits == 0; }

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // A single layer by number; numbers outside 0..31 give the empty mask.
    static constexpr LayerMask OfLayer(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask();
    }
    // The layers with these names; a name that is not defined adds nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Every layer except the named ones.
    static LayerMask EverythingExcept(std::initializer_list<std::string_view> names);
    // What a cast tests when the caller gives no mask: every layer except "Ignore Raycast".
    static LayerMask DefaultRaycastLayers();

    // Shorthands for the name table.
    static int NameToLayer(std::string_view name);  // -1 when no layer has the name
    static std::string LayerToName(int layer);      // "" for an unnamed or invalid layer

    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(_bits | o._bits); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(_bits & o._bits); }
    constexpr LayerMask operator~() const { return LayerMask(~_bits); }
    constexpr bool operator==(const LayerMask&) const = default;

private:
    uint32_t _bits = 0;
};

}  // namespace engine
