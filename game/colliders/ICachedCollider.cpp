/*
 * Derives an entry's hash and printed name from the wrapped collider, and supplies the fallback
 * mapping.
 */
#include "game/colliders/ICachedCollider.h"

#include <functional>

#include "engine/physics/Collider.h"

namespace Scripts::Colliders {

std::size_t ICachedCollider::GetHashCode() const { return std::hash<int>()(WrappedCollider().InstanceId()); }

std::string ICachedCollider::ToString() const { return WrappedCollider().Name(); }

std::shared_ptr<const CollidersSurfaceMapping> DefaultSurfaceMapping() {
    // Built on the first call and shared by each later caller.
    static const auto s_default = std::make_shared<const CollidersSurfaceMapping>();
    return s_default;
}

}  // namespace Scripts::Colliders
