/*
 * Scatters grass tufts over a terrain from its detail density map and sorts them into square cells
 * for drawing by distance. Build walks the detail map, draws each tuft's values from one seeded
 * random sequence, files the tuft under its cell and finally shuffles the cells. Gather then takes
 * a leading share of the cells in reach, which is an even thinning only because of that shuffle.
 */
#include "engine/render/GrassField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Hash.h"

namespace engine {

namespace {

float Unit(uint32_t& state) {
    // Callers share this state, so adding, removing or reordering a draw changes every later tuft
    // for the same seed.
    state = MixBits(state + 0x9e3779b9U);
    // 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(state & 0xffffffU) / 16777216.0f;
}

}  // namespace

void GrassField::Build(const TerrainRenderData& terrain, const GrassSettings& settings, float cellSize) {
    _cells.clear();
    _count = 0;
    _cellSize = cellSize > 0.1f ? cellSize : 8.0f;
    int n = terrain.detailResolution;
    // The old cells are already cleared, so a missing or short density map leaves an empty field.
    if (n < 1 || terrain.detailDensity.size() < static_cast<size_t>(n * n)) return;
    // A partial cell counts as a whole one: 20 m at 8 m per cell is 2.5, so 3 cells.
    int cellsX = std::max(1, static_cast<int>(std::ceil(terrain.size.x / _cellSize)));
    int cellsZ = std::max(1, static_cast<int>(std::ceil(terrain.size.z / _cellSize)));
    _cells.resize(static_cast<size_t>(cellsX * cellsZ));
    for (int cz = 0; cz < cellsZ; ++cz) {
        for (int cx = 0; cx < cellsX; ++cx) {
            _cells[static_cast<size_t>(cz * cellsX + cx)].centre = Vec2(
                (static_cast<float>(cx) + 0.5f) * _cellSize, (static_cast<float>(cz) + 0.5f) * _cellSize);
        }
    }
    float detailX = terrain.size.x / static_cast<float>(n), detailZ = terrain.size.z / static_cast<float>(n);
    float perDetailCell = settings.tuftsPerSquareMetre * detailX * detailZ;
    auto cap = static_cast<size_t>(std::max(settings.maxTufts, 0));
    uint32_t state = MixBits(settings.seed * 7919u + 1u);
    std::vector<std::vector<uint32_t>> keys(_cells.size());
    // The scan ends at the cap, so rows of higher z get no tufts once it is reached.
    for (int z = 0; z < n && _count < cap; ++z) {
        for (int x = 0; x < n && _count < cap; ++x) {
            float density = std::clamp(terrain.detailDensity[static_cast<size_t>(z * n + x)], 0.0f, 1.0f);
            // Whole tufts plus one more with the chance of the fraction: the expected count is
            // exact and there are no stripes where the density crosses a whole number.
            float expected = perDetailCell * density;
            // With 4 tufts per detail cell and density 0.6, 2.4 are expected: two for certain and
            // a third with a chance of 0.4.
            int count = static_cast<int>(expected);
            if (Unit(state) < expected - static_cast<float>(count)) ++count;
            for (int i = 0; i < count && _count < cap; ++i) {
                GrassTuft t{};
                float px = (static_cast<float>(x) + Unit(state)) * detailX;
                float pz = (static_cast<float>(z) + Unit(state)) * detailZ;
                t.position = Vec3(px, terrain.SampleHeight(px, pz), pz);
                t.scale = settings.minScale + (settings.maxScale - settings.minScale) * Unit(state);
                t.yaw = Unit(state) * 2.0f * kPi;
                t.tint = Unit(state);
                t.phase = Unit(state) * 2.0f * kPi;
                // A tuft on the terrain's far edge can divide to exactly cellsX, one past the last
                // cell, hence the clamp.
                int cx = std::clamp(static_cast<int>(px / _cellSize), 0, cellsX - 1);
                int cz = std::clamp(static_cast<int>(pz / _cellSize), 0, cellsZ - 1);
                auto c = static_cast<size_t>(cz * cellsX + cx);
                _cells[c].tufts.push_back(t);
                // The key is mixed from the current state without advancing it, so shuffling takes
                // no draw from the scatter sequence.
                keys[c].push_back(MixBits(state ^ 0x5bd1e995U));
                ++_count;
            }
        }
    }
    // Shuffle each cell by its random keys.
    for (size_t c = 0; c < _cells.size(); ++c) {
        // Tufts arrive in scan order, so an unshuffled prefix would fill one side of the cell
        // first. Indices are sorted instead of tufts because the keys are looked up by original
        // position.
        std::vector<size_t> order(_cells[c].tufts.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return keys[c][a] < keys[c][b]; });
        std::vector<GrassTuft> shuffled;
        shuffled.reserve(order.size());
        for (size_t i : order) shuffled.push_back(_cells[c].tufts[i]);
        _cells[c].tufts = std::move(shuffled);
    }
}

// Appends without clearing `out`. The pointers lead into the cells' own storage, so they are valid
// only until the next Build or the field's destruction.
void GrassField::Gather(const Vec3& centre, float radius, float density,
                        std::vector<const GrassTuft*>& out) const {
    // The share is rounded to the nearest tuft: 5 tufts at density 0.5 give 3.
    ForEachCell(centre, radius, density, [&](Vec2, float, const GrassTuft* tufts, size_t count) {
        for (size_t i = 0; i < count; ++i) out.push_back(tufts + i);
    });
}

std::vector<GrassTuft> GrassField::All() const {
    std::vector<GrassTuft> out;
    out.reserve(_count);
    for (const Cell& c : _cells) out.insert(out.end(), c.tufts.begin(), c.tufts.end());
    return out;
}

}  // namespace engine
