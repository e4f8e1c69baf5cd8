#pragma once

#include "engine/physics/Collider.h"
#include "game/colliders/CachedCollider.h"

namespace Scripts::Colliders {

// A box, sphere or capsule: one surface for the whole collider, chosen by its object's tag, and
// the contact's own normal.
class CachedPrimitiveCollider : public CachedCollider<CachedPrimitiveCollider, engine::Collider> {
public:
    explicit CachedPrimitiveCollider(engine::Collider& collider);
    CachedPrimitiveCollider(engine::Collider& collider, std::shared_ptr<const CollidersSurfaceMapping> mapping);

    engine::Vec3 GetInterpolatedNormal(engine::SimWheelContact hit) const override;
    SurfaceWeights GetSurfaceWeights(engine::SimWheelContact hit) const override;
};

// One-hot weights for a tagged object: 1 at the tag's surface, 0 elsewhere.
SurfaceWeights TagSurfaceWeights(const engine::Collider& collider, const CollidersSurfaceMapping& mapping);

}  // namespace Scripts::Colliders
