/*
 * Converts a contact point into a position on the terrain, then reads paint weights from the splat
 * map or a normal from the height data. The constructor fetches the data, its size and the splat
 * map once, and both queries build on them.
 */
#include "game/colliders/CachedTerrainCollider.h"

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"

namespace Scripts::Colliders {

CachedTerrainCollider::CachedTerrainCollider(engine::TerrainCollider& collider)
    : CachedTerrainCollider(collider, DefaultSurfaceMapping()) {}

CachedTerrainCollider::CachedTerrainCollider(engine::TerrainCollider& collider,
                                             std::shared_ptr<const CollidersSurfaceMapping> mapping)
    : CachedCollider(collider, std::move(mapping)), _data(collider.GetTerrainData()) {
    // Fails here so that the queries can use _data without a check.
    if (!_data) {
        throw engine::NullReferenceError(engine::Format("The terrain {0} has no terrain data", collider.Name()));
    }
    _size = _data->Size();
    _splatMap = &_data->GetAlphamapTexture(0);
}

SurfaceWeights CachedTerrainCollider::GetSurfaceWeights(engine::SimWheelContact hit) const {
    // Size and texture dimensions as the collider's data has them now.
    const engine::TerrainData* data = _collider->GetTerrainData().get();
    // The entry's shared pointer keeps this data alive even if the collider no longer returns any.
    if (!data) data = _data.get();
    const engine::Vec3 size = data->Size();
    const int width = data->AlphamapTextureCount() > 0 ? data->GetAlphamapTexture(0).Width() : _splatMap->Width();
    const int height = data->AlphamapTextureCount() > 0 ? data->GetAlphamapTexture(0).Height() : _splatMap->Height();

    const engine::Vec3 origin = _collider->Object().transform.Position();
    // The offset as a fraction of the terrain, in texels: 25 units into a 100-unit side with 512
    // texels gives 128.
    const float u = (hit.point.x - origin.x) / size.x * static_cast<float>(width);
    const float v = (hit.point.z - origin.z) / size.z * static_cast<float>(height);
    const engine::Vec4 texel = _splatMap->GetPixel(static_cast<int>(u), static_cast<int>(v));

    // Written, not added: two layers on one surface leave the later layer's weight.
    SurfaceWeights weights{};
    // The texel's four channels are layers 0 to 3: (0.7, 0.3, 0, 0) with the default mapping gives
    // DIRT 0.7 and GRASS 0.3.
    for (int layer = 0; layer < 4; ++layer) {
        weights[static_cast<int>(_mapping->GetTerrainSurface(layer))] = texel[layer];
    }
    return weights;
}

engine::Vec3 CachedTerrainCollider::GetInterpolatedNormal(engine::SimWheelContact hit) const {
    const engine::Collider* frame = hit.collider ? hit.collider : _collider;
    const engine::Vec3 local = frame->Object().transform.InverseTransformPoint(hit.point);
    return _data->GetInterpolatedNormal(local.x / _size.x, local.z / _size.z);
}

}  // namespace Scripts::Colliders
