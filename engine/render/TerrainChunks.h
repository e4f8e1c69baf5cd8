#pragma once

#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"
#include "engine/render/TerrainRenderData.h"
#include "engine/render/TerrainShade.h"

namespace engine {

// A terrain cut into square chunks, each with a few levels of detail, in one mesh.
//
// Every chunk has its own full-resolution grid of vertices; a coarser level indexes every 2nd,
// 4th, 8th... of them, so all levels share heights and normals at their common vertices and the
// shading does not jump when a chunk changes level. Where neighbours differ in level their edges
// do not match; each chunk has a skirt (a vertical strip from its edge down below the ground) on
// every side, which fills the gap with the edge's own colour. Neighbours at one level share their
// edge's vertices exactly, so the skirts between them need not be drawn.
//
// The mesh's indices are ordered by level, then by chunk row by row; within a chunk's level its
// surface comes first, then its four skirts in `Edge` order.
class TerrainChunks {
public:
    static constexpr int kMaxLevels = 4;
    struct Range {
        int first = 0;  // first index in the mesh
        int count = 0;  // indices
    };
    // A chunk's sides: towards lower z (the neighbour a row before), higher z, lower x, higher x.
    enum Edge { kLowZ, kHighZ, kLowX, kHighX, kEdgeCount };
    struct Chunk {
        Bounds bounds;  // terrain space, skirts included
        float skirtDepth = 0.0f;  // how far the skirts hang below the chunk's edges (m)
        std::array<Range, kMaxLevels> levels;   // surface and skirts
        std::array<Range, kMaxLevels> surface;  // the surface alone (the start of `levels`)
        std::array<std::array<Range, kEdgeCount>, kMaxLevels> skirts;
    };

    // `chunkQuads` grid cells per chunk side (a power of two); `levels` 1..kMaxLevels, each
    // halving the resolution of the one before. Each chunk's skirts hang twice as far as any of its
    // levels strays from the full-resolution edge, plus half a metre: whatever the levels of two
    // neighbours, the higher edge's skirt reaches below the lower. With `shade`, each vertex's
    // colour alpha holds the baked sun visibility at its sample (else 1). The colour's red holds
    // the height (m) that takes the vertex onto the next coarser level's surface and its green the
    // coarsest level the vertex belongs to, for the shader's morph between levels.
    void Build(const TerrainRenderData& terrain, int chunkQuads = 32, int levels = 4, const TerrainShade* shade = nullptr);

    const MeshData& Mesh() const { return _mesh; }
    MeshData TakeMesh() { return std::move(_mesh); }
    const std::vector<Chunk>& Chunks() const { return _chunks; }
    int ChunksPerSide() const { return _perSide; }
    int Levels() const { return _levels; }
    float ChunkSize() const { return _chunkSize; }

    // The level for a chunk seen from `eye` (terrain space): the distance from the eye to the
    // chunk's box against `distances` (the far edge of each level but the last).
    // The neighbour of chunk `index` across `edge`, or -1 at the terrain's border.
    int Neighbour(int index, Edge edge) const;
    // The index ranges that draw the chunks whose `level` (one a chunk, -1 for one not drawn) is
    // `l`: each chunk's surface, and its skirt on every side whose neighbour is drawn at another
    // level, is not drawn or is missing (the terrain's border). Neighbouring ranges are merged.
    void RangesAtLevel(const std::vector<int>& level, int l, std::vector<Range>& out) const;

    static int LevelFor(const Bounds& chunk, const Vec3& eye, const std::array<float, kMaxLevels - 1>& distances,
                        int levels);

private:
    MeshData _mesh;
    std::vector<Chunk> _chunks;
    int _perSide = 0;
    int _levels = 1;
    float _chunkSize = 0.0f;
};

}  // namespace engine
