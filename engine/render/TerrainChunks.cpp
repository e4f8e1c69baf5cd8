/*
 * Turns a height grid into one mesh of square chunks with several levels of detail, and works out
 * which index ranges to draw. Build lays down each chunk's vertices and skirts, gathers indices in
 * one list per level, and joins the lists at the end. For drawing, LevelFor gives a chunk's level
 * from the eye's distance, and RangesAtLevel turns the levels of all chunks into ranges, asking
 * Neighbour where skirts are needed. Those ranges are valid only for the mesh of the same Build.
 */
#include "engine/render/TerrainChunks.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshBuilder.h"

namespace engine {

// Replaces any earlier result. With a resolution below 2 or fewer heights than res * res it
// returns early, leaving an empty mesh and no chunks.
void TerrainChunks::Build(const TerrainRenderData& terrain, int chunkQuads, int levels, const TerrainShade* shade) {
    _mesh = MeshData{};
    _chunks.clear();
    _perSide = 0;
    const int res = terrain.heightResolution;
    if (res < 2 || terrain.heights.size() < static_cast<size_t>(res * res)) return;
    _levels = std::clamp(levels, 1, kMaxLevels);
    // The chunk must be at least as many quads as the coarsest level's step.
    chunkQuads = std::max(chunkQuads, 1 << (_levels - 1));
    const int quads = res - 1;
    // Rounded up so that leftover quads get a chunk: 100 quads in chunks of 32 make 4 per side,
    // the last with 4 real quads. Its surface cells wholly past the border collapse to zero area.
    _perSide = (quads + chunkQuads - 1) / chunkQuads;
    const float dx = terrain.size.x / static_cast<float>(quads);
    const float dz = terrain.size.z / static_cast<float>(quads);
    _chunkSize = dx * static_cast<float>(chunkQuads);
    // Clamping lets the normals and the coarse corners below ask for samples past the border.
    auto height = [&](int x, int z) {
        x = std::clamp(x, 0, quads);
        z = std::clamp(z, 0, quads);
        return terrain.heights[static_cast<size_t>(z * res + x)] * terrain.size.y;
    };
    // The slope comes from the samples on either side. With dx = 1, a rise of 1 m from x - 1 to x
    // + 1 gives gx = 0.5 and a normal along (-0.5, 1, 0).
    auto normal = [&](int x, int z) {
        float gx = (height(x + 1, z) - height(x - 1, z)) / (2.0f * dx);
        float gz = (height(x, z + 1) - height(x, z - 1)) / (2.0f * dz);
        return glm::normalize(Vec3(-gx, 1.0f, -gz));
    };

    // Per chunk: vertices first (grid, then the four skirts), indices per level collected apart
    // and concatenated level by level at the end.
    const int side = chunkQuads + 1;
    // One list per level, shared by all chunks. Until the final loop, the ranges stored in a chunk
    // count from the start of their level's list.
    std::vector<std::vector<uint32_t>> levelIndices(static_cast<size_t>(_levels));
    _chunks.resize(static_cast<size_t>(_perSide * _perSide));
    for (int cz = 0; cz < _perSide; ++cz) {
        for (int cx = 0; cx < _perSide; ++cx) {
            Chunk& chunk = _chunks[static_cast<size_t>(cz * _perSide + cx)];
            const int x0 = cx * chunkQuads, z0 = cz * chunkQuads;
            // Vertices are not shared between chunks, so all of a chunk's indices start from this
            // base.
            const auto base = static_cast<uint32_t>(_mesh.positions.size());
            // Grid vertices past the terrain's last row repeat it: the last chunk may be short.
            auto gx = [&](int i) { return std::min(x0 + i, quads); };
            auto gz = [&](int j) { return std::min(z0 + j, quads); };
            for (int j = 0; j < side; ++j) {
                for (int i = 0; i < side; ++i) {
                    int x = gx(i), z = gz(j);
                    Vec3 p(static_cast<float>(x) * dx, height(x, z), static_cast<float>(z) * dz);
                    _mesh.positions.push_back(p);
                    _mesh.normals.push_back(normal(x, z));
                    // The coarsest level this vertex is part of, and how far it must move to lie on
                    // the next coarser level's surface (on that level's triangles): the vertex shader
                    // moves it there as its chunk nears the distance where it changes level.
                    int own = 0;
                    while (own < _levels - 1 && i % (2 << own) == 0 && j % (2 << own) == 0) ++own;
                    float morph = 0.0f;
                    // Vertices of the coarsest level have no coarser surface to move to and keep a
                    // morph of 0.
                    if (own < _levels - 1) {
                        // s is the next coarser level's cell size. With 4 levels, the vertex i =
                        // 4, j = 8 has own = 2, so s = 8, its cell starts at (0, 8), tx = 0.5 and
                        // tz = 0.
                        const int s = 2 << own;
                        const int i0 = i / s * s, j0 = j / s * s;
                        const float tx = static_cast<float>(i - i0) / static_cast<float>(s);
                        const float tz = static_cast<float>(j - j0) / static_cast<float>(s);
                        // On a chunk's far edge the cell reaches past the chunk, but those corners
                        // then have weight zero. Chunks sharing an edge thus get the same morph
                        // there.
                        auto at = [&](int ci, int cj) { return height(gx(ci), gz(cj)); };
                        const float h00 = at(i0, j0), h10 = at(i0 + s, j0), h01 = at(i0, j0 + s), h11 = at(i0 + s, j0 + s);
                        // Each coarse cell is two triangles split from (i0, j0) to (i0 + s, j0 +
                        // s), and this must match the index order used below. With h00 = 0, h01 =
                        // 2, h11 = 3, tx = 0.25 and tz = 0.5, the first branch gives 0.25 + 1 =
                        // 1.25.
                        const float coarse = tz >= tx ? h00 + (h11 - h01) * tx + (h01 - h00) * tz
                                                      : h00 + (h10 - h00) * tx + (h11 - h10) * tz;
                        morph = coarse - p.y;
                    }
                    _mesh.colors.push_back(Color{morph, static_cast<float>(own), 1.0f, shade ? shade->At(x, z) : 1.0f});
                    _mesh.uvs.emplace_back(static_cast<float>(x) / static_cast<float>(quads),
                                           static_cast<float>(z) / static_cast<float>(quads));
                    chunk.bounds.Encapsulate(p);
                }
            }
            auto grid = [&](int i, int j) { return base + static_cast<uint32_t>(j * side + i); };

            // How far any level's edge strays from the full-resolution edge: the skirt must
            // reach below that.
            float stray = 0.0f;
            // Reads the stored positions, so the grid must be complete. Level 0 is the reference
            // and is skipped.
            for (int l = 1; l < _levels; ++l) {
                const int step = 1 << l;
                for (int e = 0; e < 4; ++e) {
                    auto at = [&](int t) {
                        int i = e < 2 ? t : e == 2 ? 0 : chunkQuads;
                        int j = e == 0 ? 0 : e == 1 ? chunkQuads : t;
                        return _mesh.positions[grid(i, j)].y;
                    };
                    // k + step stays on the edge because step divides chunkQuads, which is why the
                    // chunk size must be a power of two.
                    for (int k = 0; k < chunkQuads; k += step) {
                        float a = at(k), b = at(k + step);
                        for (int t = 1; t < step; ++t) {
                            // For edge heights 0, 3, 2 and a step of 2, the line passes the middle
                            // at 1, so the stray is 2 and the drop below becomes 4.5.
                            float line = a + (b - a) * static_cast<float>(t) / static_cast<float>(step);
                            stray = std::max(stray, std::abs(at(k + t) - line));
                        }
                    }
                }
            }
            const float drop = 0.5f + 2.0f * stray;
            chunk.skirtDepth = drop;

            // Skirts: edge e runs along t = 0..chunkQuads; its outward direction faces away from
            // the chunk.
            struct Edge {
                int i0, j0, di, dj;
                Vec3 out;
            };
            // Same order as the class's Edge values, since RangesAtLevel picks skirts by them.
            const Edge edges[4] = {{0, 0, 1, 0, -kForward},
                                   {0, chunkQuads, 1, 0, kForward},
                                   {0, 0, 0, 1, -kRight},
                                   {chunkQuads, 0, 0, 1, kRight}};
            std::array<uint32_t, 4> skirtBase{};
            for (int e = 0; e < 4; ++e) {
                // Each skirt has a vertex for every full-resolution edge vertex, so a coarser
                // level can index every s-th one.
                skirtBase[static_cast<size_t>(e)] = static_cast<uint32_t>(_mesh.positions.size());
                for (int t = 0; t < side; ++t) {
                    uint32_t top = grid(edges[e].i0 + edges[e].di * t, edges[e].j0 + edges[e].dj * t);
                    Vec3 p = _mesh.positions[top] - Vec3(0.0f, drop, 0.0f);
                    _mesh.positions.push_back(p);
                    _mesh.normals.push_back(_mesh.normals[top]);
                    // The copied colour gives the skirt vertex the same morph height and level as
                    // the edge vertex above it, so the two can move together.
                    _mesh.colors.push_back(_mesh.colors[top]);
                    _mesh.uvs.push_back(_mesh.uvs[top]);
                    chunk.bounds.Encapsulate(p);
                }
            }

            // For 32 quads at level 2, s is 4: 8 * 8 cells give 384 surface indices and each skirt
            // 8 * 6 = 48, so the level's range holds 576.
            for (int l = 0; l < _levels; ++l) {
                const int s = 1 << l;
                const auto level = static_cast<size_t>(l);
                std::vector<uint32_t>& out = levelIndices[level];
                chunk.levels[level].first = static_cast<int>(out.size());
                for (int j = 0; j < chunkQuads; j += s) {
                    for (int i = 0; i < chunkQuads; i += s) {
                        // Both triangles share the diagonal from (i, j) to (i + s, j + s), the
                        // split that the morph height assumes.
                        out.insert(out.end(), {grid(i, j), grid(i, j + s), grid(i + s, j + s), grid(i, j),
                                               grid(i + s, j + s), grid(i + s, j)});
                    }
                }
                chunk.surface[level] = {chunk.levels[level].first,
                                        static_cast<int>(out.size()) - chunk.levels[level].first};
                for (int e = 0; e < 4; ++e) {
                    Range& skirt = chunk.skirts[level][static_cast<size_t>(e)];
                    skirt.first = static_cast<int>(out.size());
                    for (int t = 0; t < chunkQuads; t += s) {
                        uint32_t a = grid(edges[e].i0 + edges[e].di * t, edges[e].j0 + edges[e].dj * t);
                        uint32_t b = grid(edges[e].i0 + edges[e].di * (t + s), edges[e].j0 + edges[e].dj * (t + s));
                        uint32_t a2 = skirtBase[static_cast<size_t>(e)] + static_cast<uint32_t>(t);
                        uint32_t b2 = skirtBase[static_cast<size_t>(e)] + static_cast<uint32_t>(t + s);
                        // The mesh's own index list is only scratch space here; it is cut back
                        // after each segment so that the final loop can fill it in level order.
                        size_t before = _mesh.indices.size();
                        MeshBuilder::AddTriangleFacing(_mesh, a, b, b2, edges[e].out);
                        MeshBuilder::AddTriangleFacing(_mesh, a, b2, a2, edges[e].out);
                        // AddTriangleFacing appends to the mesh's own list; move them to the level's.
                        out.insert(out.end(), _mesh.indices.begin() + static_cast<std::ptrdiff_t>(before),
                                   _mesh.indices.end());
                        _mesh.indices.resize(before);
                    }
                    skirt.count = static_cast<int>(out.size()) - skirt.first;
                }
                chunk.levels[static_cast<size_t>(l)].count =
                    static_cast<int>(out.size()) - chunk.levels[static_cast<size_t>(l)].first;
            }
        }
    }
    // Only now are the lists' lengths known. If level 0 holds 1000 indices, every level 1 range
    // moves up by 1000, and level 2 by that plus level 1's length.
    int offset = 0;
    for (int l = 0; l < _levels; ++l) {
        for (Chunk& c : _chunks) {
            c.levels[static_cast<size_t>(l)].first += offset;
            c.surface[static_cast<size_t>(l)].first += offset;
            for (Range& r : c.skirts[static_cast<size_t>(l)]) r.first += offset;
        }
        const auto& li = levelIndices[static_cast<size_t>(l)];
        _mesh.indices.insert(_mesh.indices.end(), li.begin(), li.end());
        offset += static_cast<int>(li.size());
    }
}

// With 4 chunks per side, index 5 is column 1, row 1: kHighX gives 6 and kLowZ gives 1. The column
// check stops index 3 from wrapping to 4, the start of the next row. Needs a Build that made
// chunks.
int TerrainChunks::Neighbour(int index, Edge edge) const {
    const int cx = index % _perSide, cz = index / _perSide;
    const int nx = cx + (edge == kLowX ? -1 : edge == kHighX ? 1 : 0);
    const int nz = cz + (edge == kLowZ ? -1 : edge == kHighZ ? 1 : 0);
    if (nx < 0 || nz < 0 || nx >= _perSide || nz >= _perSide) return -1;
    return nz * _perSide + nx;
}

// `level` needs an entry for every chunk, since neighbours later in the list are looked up too.
void TerrainChunks::RangesAtLevel(const std::vector<int>& level, int l, std::vector<Range>& out) const {
    out.clear();
    auto add = [&out](const Range& r) {
        if (r.count == 0) return;
        // Merging relies on ranges being added in mesh order: surface, skirts by edge, then the
        // next chunk. A chunk needing all four skirts becomes one range; one that skips only kLowX
        // becomes two.
        if (!out.empty() && out.back().first + out.back().count == r.first) {
            out.back().count += r.count;
        } else {
            out.push_back(r);
        }
    };
    const auto at = static_cast<size_t>(l);
    for (size_t i = 0; i < _chunks.size() && i < level.size(); ++i) {
        if (level[i] != l) continue;
        add(_chunks[i].surface[at]);
        for (int e = 0; e < kEdgeCount; ++e) {
            const int n = Neighbour(static_cast<int>(i), static_cast<Edge>(e));
            if (n < 0 || level[static_cast<size_t>(n)] != l) add(_chunks[i].skirts[at][static_cast<size_t>(e)]);
        }
    }
}

// `distances` should ascend, and `levels` must not exceed kMaxLevels. With {50, 100, 200} and 4
// levels, a distance of 120 passes two limits and gives level 2; with 2 levels it stops at 1. A
// distance equal to a limit keeps the finer level.
int TerrainChunks::LevelFor(const Bounds& chunk, const Vec3& eye, const std::array<float, kMaxLevels - 1>& distances,
                            int levels) {
    // An eye inside the box is its own nearest point, so the distance is 0.
    Vec3 nearest = glm::clamp(eye, chunk.min, chunk.max);
    float d = glm::length(nearest - eye);
    int level = 0;
    while (level < levels - 1 && d > distances[static_cast<size_t>(level)]) ++level;
    return level;
}

}  // namespace engine
