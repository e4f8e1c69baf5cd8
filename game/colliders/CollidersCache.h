#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "game/colliders/CollidersSurfaceMapping.h"
#include "game/colliders/ICachedCollider.h"

namespace engine {
class Collider;
}

namespace Scripts::Colliders {

// Every collider of the riding scene, wrapped once at creation so that the wheels' per-step
// surface and normal questions are a lookup by instance id plus a little arithmetic. One per
// riding scene, reachable through Instance(). Colliders that appear later, or whose objects were
// inactive at creation, are cached only by the next Rebuild().
class CollidersCache : public engine::Component {
public:
    // The live cache. NullReferenceError "Scripts.Colliders.CollidersCache instance not created yet"
    // before it exists or after it was destroyed.
    static CollidersCache& Instance();
    // The cache of `runtime`'s scenes, where several runtimes live side by side (a replay's spare
    // worlds). The same error when that runtime has none.
    static CollidersCache& Of(const engine::Runtime& runtime);

    // The entry for the collider. NullReferenceError for no collider, NotFoundError for one that is
    // not cached; Find never adds.
    ICachedCollider& Find(const engine::Collider* collider) const;
    // The same without failing: null for no collider or an uncached one.
    ICachedCollider* TryFind(const engine::Collider* collider) const;

    // Clear, then add every collider on an active object of the loaded scenes, in scene order. An
    // unsupported collider stops the rebuild there with "Unknown type of collider: <name>".
    void Rebuild();
    void Clear();
    size_t Count() const { return _order.size(); }

    std::string ToString() const;

    uint8_t LoopHooks() const override { return 0; }

    // The mapping asset; copied to every new entry (through s_surfaceMappings) when the cache is
    // created.
    std::shared_ptr<const CollidersSurfaceMapping> SurfaceMappings;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Add(engine::Collider* collider);

    std::unordered_map<int, std::unique_ptr<ICachedCollider>> _cache;
    std::vector<int> _order;  // ids in the order they were added, for ToString

    static CollidersCache* _instance;
    static std::vector<CollidersCache*> s_live;
    static std::shared_ptr<const CollidersSurfaceMapping> s_surfaceMappings;
};

}  // namespace Scripts::Colliders
