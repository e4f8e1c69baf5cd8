#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/TerrainCollider.h"
#include "game/colliders/CachedCollider.h"

namespace Scripts::Colliders {

// A terrain: the weights of its four paint layers from the splat-map texel under the contact, and
// the height field's smooth normal. The splat map is the data's texture 0, looked up once at
// construction; replacing the data's textures later needs a rebuild of the cache.
class CachedTerrainCollider : public CachedCollider<CachedTerrainCollider, engine::TerrainCollider> {
public:
    // NullReferenceError without terrain data, IndexOutOfRangeError when it has no splat map.
    explicit CachedTerrainCollider(engine::TerrainCollider& collider);
    CachedTerrainCollider(engine::TerrainCollider& collider, std::shared_ptr<const CollidersSurfaceMapping> mapping);

    engine::Vec3 GetInterpolatedNormal(engine::SimWheelContact hit) const override;
    // NotFoundError when one of the paint layers 0..3 has no mapping.
    SurfaceWeights GetSurfaceWeights(engine::SimWheelContact hit) const override;

private:
    std::shared_ptr<engine::TerrainData> _data;
    engine::Vec3 _size{0.0f};
    const engine::AlphaMap* _splatMap = nullptr;
};

}  // namespace Scripts::Colliders
