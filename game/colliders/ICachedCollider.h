#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/vehicle/SimWheelContact.h"
#include "game/colliders/CollidersSurfaceMapping.h"
#include "game/colliders/SurfaceType.h"

namespace engine {
class Collider;
}

namespace Scripts::Colliders {

// A collider wrapped once, so that the per-step questions about a wheel contact on it cost a few
// arithmetic operations. An entry stands for its collider: it compares equal to it and to another
// entry of the same class on the same collider, hashes as it, and prints as its object's name.
class ICachedCollider {
public:
    virtual ~ICachedCollider() = default;

    // A smoothed world-space ground normal at the contact.
    virtual engine::Vec3 GetInterpolatedNormal(engine::SimWheelContact hit) const = 0;
    // How much of each surface type lies under the contact.
    virtual SurfaceWeights GetSurfaceWeights(engine::SimWheelContact hit) const = 0;

    virtual engine::Collider& WrappedCollider() const = 0;

    bool Equals(const engine::Collider* collider) const { return collider == &WrappedCollider(); }
    std::size_t GetHashCode() const;
    std::string ToString() const;
};

// The mapping an entry built without one uses: the default asset.
std::shared_ptr<const CollidersSurfaceMapping> DefaultSurfaceMapping();

}  // namespace Scripts::Colliders
