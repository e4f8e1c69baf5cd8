/*
 * Keeps one owned entry per collider, keyed by instance id, and a list of live caches so that each
 * runtime can find its own. Creation registers the cache, publishes its mapping and fills it from
 * the loaded scenes; after that, lookups only read. Adding picks the entry class from the
 * collider's concrete type.
 */
#include "game/colliders/CollidersCache.h"

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"
#include "game/colliders/CachedMeshCollider.h"
#include "game/colliders/CachedPrimitiveCollider.h"
#include "game/colliders/CachedTerrainCollider.h"

namespace Scripts::Colliders {

CollidersCache* CollidersCache::_instance = nullptr;
std::vector<CollidersCache*> CollidersCache::s_live;
std::shared_ptr<const CollidersSurfaceMapping> CollidersCache::s_surfaceMappings;

CollidersCache& CollidersCache::Instance() {
    if (!_instance || _instance->IsDestroyed()) {
        throw engine::NullReferenceError("Scripts.Colliders.CollidersCache instance not created yet");
    }
    return *_instance;
}

CollidersCache& CollidersCache::Of(const engine::Runtime& runtime) {
    for (CollidersCache* cache : s_live) {
        if (&cache->GetRuntime() == &runtime) return *cache;
    }
    throw engine::NullReferenceError("Scripts.Colliders.CollidersCache instance not created yet");
}

void CollidersCache::OnCreate() {
    // The cache created last becomes the one Instance() returns.
    _instance = this;
    s_live.push_back(this);
    // Must come before Rebuild, because Add hands this mapping to each entry. A null asset is
    // allowed: the entries then use the default mapping.
    s_surfaceMappings = SurfaceMappings;
    Rebuild();
}

void CollidersCache::OnDestroy() {
    // Destroying an older cache must not unset a newer one.
    if (_instance == this) _instance = nullptr;
    std::erase(s_live, this);
}

ICachedCollider& CollidersCache::Find(const engine::Collider* collider) const {
    if (!collider) throw engine::NullReferenceError("CollidersCache.Find: no collider given");
    auto it = _cache.find(collider->InstanceId());
    if (it == _cache.end()) {
        throw engine::NotFoundError(engine::Format("The collider {0} (instance {1}) is not in the collider cache",
                                                   collider->Name(), collider->InstanceId()));
    }
    // The map owns the entry, so the reference is valid only until the next Clear or Rebuild.
    return *it->second;
}

ICachedCollider* CollidersCache::TryFind(const engine::Collider* collider) const {
    if (!collider) return nullptr;
    auto it = _cache.find(collider->InstanceId());
    return it == _cache.end() ? nullptr : it->second.get();
}

void CollidersCache::Rebuild() {
    // Without this, colliders already cached would be rejected by Add as duplicate keys.
    Clear();
    for (engine::Collider* collider : GetRuntime().Scenes().FindComponents<engine::Collider>()) Add(collider);
}

void CollidersCache::Clear() {
    _cache.clear();
    _order.clear();
}

void CollidersCache::Add(engine::Collider* collider) {
    std::unique_ptr<ICachedCollider> entry;
    // A null collider fails each of these casts and ends in the ArgumentError below, which is why
    // the message there checks for null before asking for the name.
    if (auto* mesh = dynamic_cast<engine::MeshCollider*>(collider)) {
        entry = std::make_unique<CachedMeshCollider>(*mesh, s_surfaceMappings);
    } else if (auto* terrain = dynamic_cast<engine::TerrainCollider*>(collider)) {
        entry = std::make_unique<CachedTerrainCollider>(*terrain, s_surfaceMappings);
    } else if (dynamic_cast<engine::BoxCollider*>(collider) || dynamic_cast<engine::SphereCollider*>(collider) ||
               dynamic_cast<engine::CapsuleCollider*>(collider)) {
        entry = std::make_unique<CachedPrimitiveCollider>(*collider, s_surfaceMappings);
    } else {
        throw engine::ArgumentError("Unknown type of collider: " + (collider ? collider->Name() : std::string()));
    }
    const int id = collider->InstanceId();
    // A duplicate id leaves the existing entry in place and throws.
    if (!_cache.emplace(id, std::move(entry)).second) {
        throw engine::ArgumentError(
            engine::Format("An item with the same key has already been added. Key: {0}", id));
    }
    // Reached only after a successful insert, so the list and the map hold the same ids; Count and
    // the at() call in ToString depend on that.
    _order.push_back(id);
}

std::string CollidersCache::ToString() const {
    std::string out = "Elements in cache:\n";
    for (int id : _order) out += _cache.at(id)->ToString() + "\n";
    out += "Cache size " + std::to_string(_order.size());
    return out;
}

}  // namespace Scripts::Colliders
