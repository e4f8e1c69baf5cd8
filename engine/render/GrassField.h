#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TerrainRenderData.h"

namespace engine {

struct GrassSettings {
    float tuftsPerSquareMetre = 4.0f;  // at detail density 1 and full grass density
    int maxTufts = 600000;             // cap on the tufts scattered over the whole terrain
    float minScale = 0.7f;             // tuft size range (multiplies the tuft mesh)
    float maxScale = 1.3f;
    float drawDistance = 45.0f;  // tufts shrink away towards this distance and end there (m)
    float tuftHeight = 0.35f;    // tuft mesh height at scale 1 (m)
    Color baseColor{0.22f, 0.31f, 0.12f, 1.0f};
    Color tipColor{0.46f, 0.53f, 0.25f, 1.0f};
    Vec2 windDirection{0.8f, 0.6f};  // world xz
    float windSway = 0.25f;          // tip displacement per metre of height at a full gust (m/m)
    float windRate = 1.6f;           // gust phase rate (rad/s)
    uint32_t seed = 1;
};

// One grass tuft: position in terrain space, scale, yaw, tint, wind phase.
struct GrassTuft {
    Vec3 position;
    float scale;
    float yaw;
    float tint;
    float phase;
};

// Grass scattered once over the whole terrain from its detail density, kept in square cells so
// that only the cells near the camera are drawn. Within a cell the tufts are in shuffled order,
// so a prefix of each cell is an even thinning of it: the grass-density setting draws that share
// of every cell without scattering again.
class GrassField {
public:
    void Build(const TerrainRenderData& terrain, const GrassSettings& settings, float cellSize = 8.0f);
    size_t TuftCount() const { return _count; }
    size_t CellCount() const { return _cells.size(); }
    // Appends the tufts within `radius` of `centre` (terrain space, horizontal distance, whole
    // cells), `density` (0..1) of each cell.
    void Gather(const Vec3& centre, float radius, float density, std::vector<const GrassTuft*>& out) const;
    // Like Gather, one callback per cell in reach with its tufts (the density's share of them).
    template <class F>
    void ForEachCell(const Vec3& centre, float radius, float density, F&& f) const {
        density = density < 0.0f ? 0.0f : density > 1.0f ? 1.0f : density;
        float reach = radius + _cellSize * 0.7071f;
        for (const Cell& cell : _cells) {
            Vec2 d = cell.centre - Vec2(centre.x, centre.z);
            if (glm::dot(d, d) > reach * reach) continue;
            auto take = static_cast<size_t>(static_cast<double>(cell.tufts.size()) * density + 0.5);
            if (take > 0) f(cell.centre, _cellSize, cell.tufts.data(), take);
        }
    }
    // Every tuft, cell by cell.
    std::vector<GrassTuft> All() const;

private:
    struct Cell {
        Vec2 centre;
        std::vector<GrassTuft> tufts;
    };
    std::vector<Cell> _cells;
    float _cellSize = 8.0f;
    size_t _count = 0;
};

}  // namespace engine
