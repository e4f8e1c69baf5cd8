#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/TerrainData.h"

namespace engine {

// The collider of a terrain: its height field, from the object's position (the terrain's corner)
// to position + size. Terrains are static and axis-aligned; the object's rotation and scale are
// ignored. Ray hits carry the triangle index and barycentric coordinate (see TerrainData).
//
// The collision shape is a triangle tree of the height field's own triangles rather than Bullet's
// height-field shape: contacts across the inner edges of a height field came out tilted, kicking a
// ball that lands on flat ground sideways, while a triangle tree's edges can be smoothed.
//
// Building it is cheap: the tree's bounding-volume hierarchy is kept in a cache folder (when one is
// set), in a file named after a hash of the heights and checked against it when read, so a stale or
// damaged file is rebuilt, never used; the smoothing of each triangle's edges is worked out the first
// time something touches that triangle. Triangle queries look at the grid cells under the box first
// and skip the tree when no triangle there reaches into it.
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

    // Where terrain colliders keep their built trees between runs; empty (the default) keeps none.
    static void SetCacheFolder(std::filesystem::path folder);
    static const std::filesystem::path& CacheFolder();
    // Whether the shape in the world was built from a cached tree.
    bool ShapeFromCache() const;

    // The triangles (TerrainData's indices) whose bounds reach into the box from `lo` to `hi` (in
    // the collider's own frame, from the terrain's corner), in the order a contact query hands
    // them on: through the grid's cells, or through the shape's triangle tree alone (`treeOnly`).
    // The two lists are the same. Empty while the collider is not in a world.
    std::vector<int> TrianglesMeeting(const Vec3& lo, const Vec3& hi, bool treeOnly) const;

    float Volume() const override;
    Vec3 LocalCenter() const override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) override;
    bool RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                      RaycastHit& hit) const override;
    Vec3 ShapeOffset(const Vec3& scale) const override;
    bool AxisAligned() const override { return true; }
    bool CanGoStale() const override { return true; }
    bool ShapeIsStale() const override { return _data && _data->Revision() != _builtRevision; }

private:
    friend class PhysicsWorld;
    struct Collision;  // Bullet's side: the mesh view, the tree and the edge information

    std::shared_ptr<TerrainData> _data;
    std::vector<float> _metres;  // vertex positions (x, y, z per sample, m), the array the shape reads
    std::vector<int> _indices;   // three per triangle, in TerrainData's triangle order
    std::unique_ptr<Collision> _collision;
    int _builtRevision = -1;
    float _minHeight = 0.0f;  // lowest and highest sample of the built shape (m)
    float _maxHeight = 0.0f;
    std::unique_ptr<btCollisionShape> _prebuilt;  // from PrebuildShape, taken by the next CreateShape
};

}  // namespace engine
