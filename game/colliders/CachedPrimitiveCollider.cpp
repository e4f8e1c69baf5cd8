/*
 * Passes the contact's normal through and gives full weight to the surface mapped to the
 * collider's tag. The tag is asked for on each query, not stored, and mesh entries use the same
 * helper.
 */
#include "game/colliders/CachedPrimitiveCollider.h"

#include "engine/physics/Collider.h"

namespace Scripts::Colliders {

SurfaceWeights TagSurfaceWeights(const engine::Collider& collider, const CollidersSurfaceMapping& mapping) {
    SurfaceWeights weights{};
    // The surface's enum value is the array index. An unmapped tag selects DEFAULT, so one weight
    // is still 1.
    weights[static_cast<int>(mapping.GetObjectSurface(collider.Tag()))] = 1.0f;
    return weights;
}

CachedPrimitiveCollider::CachedPrimitiveCollider(engine::Collider& collider)
    : CachedPrimitiveCollider(collider, DefaultSurfaceMapping()) {}

CachedPrimitiveCollider::CachedPrimitiveCollider(engine::Collider& collider,
                                                 std::shared_ptr<const CollidersSurfaceMapping> mapping)
    : CachedCollider(collider, std::move(mapping)) {}

engine::Vec3 CachedPrimitiveCollider::GetInterpolatedNormal(engine::SimWheelContact hit) const { return hit.normal; }

SurfaceWeights CachedPrimitiveCollider::GetSurfaceWeights(engine::SimWheelContact) const {
    return TagSurfaceWeights(*_collider, *_mapping);
}

}  // namespace Scripts::Colliders
