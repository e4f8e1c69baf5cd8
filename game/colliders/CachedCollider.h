#pragma once

#include <memory>

#include "game/colliders/ICachedCollider.h"

namespace Scripts::Colliders {

// What the three entry classes share: the wrapped collider of their kind and the mapping asset, and
// equality with the collider and with another entry of the same class on it.
template <class Self, class TCollider>
class CachedCollider : public ICachedCollider {
public:
    engine::Collider& WrappedCollider() const override { return *_collider; }

    bool operator==(const Self& other) const {
        return _collider == static_cast<const CachedCollider&>(other)._collider;
    }
    bool operator==(const engine::Collider& collider) const { return &WrappedCollider() == &collider; }

protected:
    CachedCollider(TCollider& collider, std::shared_ptr<const CollidersSurfaceMapping> mapping)
        : _collider(&collider), _mapping(mapping ? std::move(mapping) : DefaultSurfaceMapping()) {}

    TCollider* _collider;
    std::shared_ptr<const CollidersSurfaceMapping> _mapping;
};

}  // namespace Scripts::Colliders
