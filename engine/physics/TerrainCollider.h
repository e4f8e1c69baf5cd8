#pragma once

#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/TerrainData.h"

struct btTriangleInfoMap;
class btTriangleIndexVertexArray;

namespace engine {

// The collider of a terrain: its height field, from the object's position (the terrain's corner)
// to position + size. Terrains are static and axis-aligned; the object's rotation and scale are
// ignored. Ray hits carry the triangle index and barycentric coordinate (see TerrainData).
//
// The collision shape is a triangle tree of the height field's own triangles rather than Bullet's
// height-field shape: contacts across the inner edges of a height field came out tilted, kicking a
// ball that lands on flat ground sideways, while a triangle tree's edges can be smoothed.
class TerrainCollider : public CopyableComponent<TerrainCollider, Collider> {
public:
    TerrainCollider();
    TerrainCollider(const TerrainCollider& other);
    ~TerrainCollider() override;

    const std::shared_ptr<TerrainData>& GetTerrainData() const { return _data; }
    void SetTerrainData(std::shared_ptr<TerrainData> data);
    // Call after changing the heights of the data in place: rebuilds the shape.
    void RefreshHeights();
    // Builds the collision shape now, for the moment the collider enters the world: a big
    // terrain's triangle tree takes a while, so a scene load runs this on a worker thread while
    // the collider's object is inactive and nothing else touches the collider.
    void PrebuildShape();

    float Volume() const override;
    Vec3 LocalCenter() const override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) override;
    bool RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                      RaycastHit& hit) const override;
    Vec3 ShapeOffset(const Vec3& scale) const override;
    bool AxisAligned() const override { return true; }
    bool ShapeIsStale() const override { return _data && _data->Revision() != _builtRevision; }

private:
    friend class PhysicsWorld;

    std::shared_ptr<TerrainData> _data;
    std::vector<float> _metres;  // vertex positions (x, y, z per sample, m), the array the shape reads
    std::vector<int> _indices;   // three per triangle, in TerrainData's triangle order
    std::unique_ptr<btTriangleIndexVertexArray> _array;
    int _builtRevision = -1;
    float _minHeight = 0.0f;  // lowest and highest sample of the built shape (m)
    float _maxHeight = 0.0f;
    std::unique_ptr<btTriangleInfoMap> _edgeInfo;  // smooths contacts across the triangles' inner edges
    std::unique_ptr<btCollisionShape> _prebuilt;   // from PrebuildShape, taken by the next CreateShape
};

}  // namespace engine
