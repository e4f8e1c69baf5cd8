#pragma once

// The collision shape of a terrain on Bullet's side. Included only by the sources of this folder.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

// The grid a terrain's triangles come from: n x n vertices in rows along x, one row per z, and
// cell (x, z) split into the triangles 2 (z (n - 1) + x) and that + 1.
struct TerrainGrid {
    int n = 0;
    const float* metres = nullptr;  // x, y, z per vertex
    const int* indices = nullptr;   // three vertex indices per triangle
    float spacingX = 1.0f;
    float spacingZ = 1.0f;

    int Cells() const { return n - 1; }
    int TriangleCount() const { return 2 * Cells() * Cells(); }
    // The corners of a triangle as the shape's tree hands them out.
    void Corners(int triangle, btVector3* corners) const;
};

// Marks terrain shapes among Bullet's (their user index), for the contact callback.
inline constexpr int kTerrainShapeTag = 0x7E44;

// A triangle tree over a terrain's grid.
//  - Its bounding-volume hierarchy is read from a cache file made for exactly these vertices when
//    there is one, and written to one otherwise (see Create).
//  - The information that smooths contacts across inner edges is worked out per triangle on its
//    first contact (PrepareEdgeInfo), with the same result as working it out for the whole mesh.
//  - Triangle queries look at the cells under the box first and report the triangles there that
//    reach into it, in the order the tree's walk would meet them (the order of their leaves in the
//    tree); only a box wider than a few cells is left to the tree. Every caller sees what the tree
//    alone would have given it, less the triangles whose own bounds miss the box (the tree's leaf
//    bounds are coarser), which every triangle callback of a contact query passes over anyway.
class TerrainShape : public btBvhTriangleMeshShape {
public:
    // `mesh` views `grid`'s arrays; `aabbMin` and `aabbMax` are the extremes of its vertices. An
    // empty `cacheFolder` keeps no cache.
    static std::unique_ptr<TerrainShape> Create(btStridingMeshInterface* mesh, const TerrainGrid& grid,
                                                const btVector3& aabbMin, const btVector3& aabbMax,
                                                const std::filesystem::path& cacheFolder);
    ~TerrainShape() override;

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
    // Bullet asks for a static terrain's box several times per body and step, always with the same
    // transform: the last answer is kept for it.
    void getAabb(const btTransform& transform, btVector3& aabbMin, btVector3& aabbMax) const override;

    // Whether a triangle under the box may reach into it: false only when no cell under it has a
    // corner as high as the box's bottom or as low as its top (a box wider than a few cells may).
    bool MayMeet(const btVector3& aabbMin, const btVector3& aabbMax) const;

    // The triangles a query over the box meets, in the order a callback is handed them: through the
    // cells, or through the tree alone (`treeOnly`), keeping only the triangles whose bounds reach
    // into the box. The two lists are the same.
    std::vector<int> TrianglesMeeting(const btVector3& aabbMin, const btVector3& aabbMax, bool treeOnly) const;

    // Makes sure the edge information of `triangle` is in the shape's map.
    void PrepareEdgeInfo(int triangle);

    // A number no other terrain shape of this run has (a shape made anew may take an old one's address).
    uint64_t Serial() const { return _serial; }

    // Whether the tree came from the cache folder.
    bool TreeFromCache() const { return _treeBuffer != nullptr; }

    // The cache file for a grid's vertices, and the key its name and header carry.
    static uint64_t CacheKey(const TerrainGrid& grid);
    static std::filesystem::path CacheFile(const std::filesystem::path& folder, uint64_t key);

private:
    TerrainShape(btStridingMeshInterface* mesh, bool buildTree, const TerrainGrid& grid);

    // The tree from `file` when the file holds one made for `key` and this grid; null otherwise.
    bool ReadTree(const std::filesystem::path& file, uint64_t key);
    void WriteTree(const std::filesystem::path& file, uint64_t key) const;
    // The cells under the box's x and z, false when the box is not finite.
    bool CellsUnder(const btVector3& aabbMin, const btVector3& aabbMax, int& cx0, int& cx1, int& cz0, int& cz1) const;
    // Whether the heights of the corners of those cells all lie below or all above the box.
    bool CornersMiss(const btVector3& aabbMin, const btVector3& aabbMax, int cx0, int cx1, int cz0, int cz1) const;
    // Numbers each triangle by its leaf's place in the tree (see _leafOrder), and finds the
    // blocks' heights (see _blockLow).
    void OrderLeaves();

    TerrainGrid _grid;
    uint64_t _serial;
    btTriangleInfoMap _edgeInfo;
    std::vector<bool> _edgeInfoReady;
    // For each triangle, its leaf's place among the tree's leaves: a walk of the tree meets the
    // leaves in that order. Empty when the tree is not a quantized one that holds every triangle
    // once; the cells then hand a box with more than one triangle to the tree.
    std::vector<uint32_t> _leafOrder;
    // The lowest and highest corner of each block of kBlockCells x kBlockCells cells (with its edge
    // corners), row by row along x, for a first look at the ground under a box.
    static constexpr int kBlockCells = 8;
    int _blocks = 0;  // blocks along each side
    std::vector<float> _blockLow, _blockHigh;
    void* _treeBuffer = nullptr;  // a tree read in place from the cache lives in this buffer
    mutable uint32_t _boxTransform[12] = {};  // the transform of the kept box, as bits
    mutable btVector3 _boxMin, _boxMax;
    mutable bool _boxKept = false;
};

}  // namespace engine
