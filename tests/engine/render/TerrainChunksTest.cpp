#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RenderQuality.h"
#include "engine/render/TerrainChunks.h"

using namespace engine;

namespace {

// 64 x 64 cells of rough hills: every level leaves out real height steps.
TerrainRenderData Hills() {
    TerrainRenderData t;
    t.size = Vec3(128.0f, 20.0f, 128.0f);
    t.heightResolution = 65;
    t.heights.resize(65 * 65);
    for (int z = 0; z < 65; ++z) {
        for (int x = 0; x < 65; ++x) {
            float h = 0.5f + 0.2f * std::sin(static_cast<float>(x) * 0.9f) * std::cos(static_cast<float>(z) * 0.7f);
            t.heights[static_cast<size_t>(z * 65 + x)] = h;
        }
    }
    return t;
}

// Height along the edge x = const (or z = const) of the level with step `s`, at fine index k.
float EdgeHeight(const TerrainRenderData& t, bool alongX, int fixed, int k, int s) {
    auto h = [&](int i) {
        int x = alongX ? i : fixed, z = alongX ? fixed : i;
        return t.heights[static_cast<size_t>(z * t.heightResolution + x)] * t.size.y;
    };
    int a = k / s * s, b = std::min(a + s, t.heightResolution - 1);
    float f = b == a ? 0.0f : static_cast<float>(k - a) / static_cast<float>(b - a);
    return h(a) + (h(b) - h(a)) * f;
}

}  // namespace

TEST(TerrainChunks, EachLevelQuartersTheTrianglesAndSkirtsCloseEveryGapBetweenLevels) {
    TerrainRenderData t = Hills();
    TerrainChunks chunks;
    chunks.Build(t, 16, 4);
    ASSERT_EQ(chunks.ChunksPerSide(), 4);
    ASSERT_EQ(chunks.Chunks().size(), 16u);
    EXPECT_EQ(chunks.Mesh().Validate(), "");
    for (const TerrainChunks::Chunk& c : chunks.Chunks()) {
        for (int l = 0; l < 4; ++l) {
            int quads = 16 >> l;
            // Surface: two triangles a quad; skirts: two per edge segment on four edges.
            EXPECT_EQ(c.levels[static_cast<size_t>(l)].count, 3 * (2 * quads * quads + 8 * quads));
        }
    }
    // Between neighbours at any two levels, the gap along the shared edge is less than the
    // shallower of their skirts.
    for (int cz = 0; cz < 4; ++cz) {
        for (int cx = 0; cx + 1 < 4; ++cx) {
            const auto& a = chunks.Chunks()[static_cast<size_t>(cz * 4 + cx)];
            const auto& b = chunks.Chunks()[static_cast<size_t>(cz * 4 + cx + 1)];
            float depth = std::min(a.skirtDepth, b.skirtDepth);
            int edgeX = (cx + 1) * 16;
            for (int la = 0; la < 4; ++la) {
                for (int lb = 0; lb < 4; ++lb) {
                    for (int k = cz * 16; k <= cz * 16 + 16; ++k) {
                        float ha = EdgeHeight(t, false, edgeX, k, 1 << la);
                        float hb = EdgeHeight(t, false, edgeX, k, 1 << lb);
                        EXPECT_LT(std::abs(ha - hb), depth) << "levels " << la << ", " << lb << " at " << k;
                    }
                }
            }
        }
    }
}

TEST(TerrainChunks, LevelsFollowTheDistanceToTheChunk) {
    Bounds b;
    b.Encapsulate(Vec3(0.0f));
    b.Encapsulate(Vec3(10.0f, 2.0f, 10.0f));
    const std::array<float, 3> d{20.0f, 50.0f, 100.0f};
    struct Case {
        Vec3 eye;
        int level;
    };
    for (const Case& c : {Case{{5, 1, 5}, 0}, Case{{29, 1, 5}, 0}, Case{{31, 1, 5}, 1}, Case{{70, 1, 5}, 2},
                          Case{{5, 1, 200}, 3}}) {
        EXPECT_EQ(TerrainChunks::LevelFor(b, c.eye, d, 4), c.level) << c.eye.x << " " << c.eye.z;
    }
    EXPECT_EQ(TerrainChunks::LevelFor(b, Vec3(5, 1, 200), d, 2), 1);
}

TEST(RenderQuality, PresetsScaleTheCostAndMediumIsTheDefault) {
    RendererSettings low = QualitySettings(RenderQuality::Low), medium = QualitySettings(RenderQuality::Medium),
                     high = QualitySettings(RenderQuality::High), defaults;
    EXPECT_EQ(medium.shadowMapSize, defaults.shadowMapSize);
    EXPECT_EQ(medium.grassDistance, defaults.grassDistance);
    EXPECT_EQ(medium.grassDensity, defaults.grassDensity);
    EXPECT_EQ(medium.msaaSamples, defaults.msaaSamples);
    EXPECT_EQ(medium.renderScale, defaults.renderScale);
    EXPECT_LT(low.grassDistance, medium.grassDistance);
    EXPECT_LT(medium.grassDistance, high.grassDistance);
    EXPECT_LT(low.renderScale, medium.renderScale);
    EXPECT_LT(low.msaaSamples, medium.msaaSamples);
    EXPECT_FALSE(low.fxaa);
    EXPECT_LE(low.shadowMapSize, medium.shadowMapSize);
    EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
    for (const char* name : {"low", "medium", "high"}) {
        ASSERT_TRUE(ParseRenderQuality(name));
        EXPECT_STREQ(RenderQualityName(*ParseRenderQuality(name)), name);
    }
    EXPECT_FALSE(ParseRenderQuality("ultra"));
}

// A flat field with a 10 m wall across it at x = 60, the sun low in the +x sky (30 degrees up):
// the wall's shadow reaches 10 / tan 30 = 17 m back from its foot.
TEST(TerrainShade, AHillShadesTheGroundBehindItFromTheSunAndNothingElse) {
    TerrainRenderData t = TerrainRenderData::Flat(Vec3(100.0f, 20.0f, 100.0f), 101);
    for (int z = 0; z < 101; ++z) {
        for (int x = 58; x <= 60; ++x) t.heights[static_cast<size_t>(z * 101 + x)] = 0.5f;
    }
    const Vec3 sun(std::cos(glm::radians(30.0f)), std::sin(glm::radians(30.0f)), 0.0f);
    const TerrainShade shade = TerrainShade::Bake(t, sun);
    ASSERT_EQ(shade.Resolution(), 101);
    struct Case {
        float x;
        float least, most;
    };
    for (const Case& c : {Case{50.0f, 0.0f, 0.05f}, Case{45.0f, 0.0f, 0.2f}, Case{30.0f, 0.95f, 1.0f},
                          Case{5.0f, 0.95f, 1.0f}, Case{80.0f, 0.95f, 1.0f}, Case{59.0f, 0.95f, 1.0f}}) {
        const float v = shade.Sample(c.x, 50.0f);
        EXPECT_GE(v, c.least) << c.x;
        EXPECT_LE(v, c.most) << c.x;
    }
    // The baked value reaches the vertices of every level, skirts included.
    TerrainChunks chunks;
    chunks.Build(t, 16, 2, &shade);
    float darkest = 1.0f;
    for (const Color& col : chunks.Mesh().colors) darkest = std::min(darkest, col.a);
    EXPECT_LT(darkest, 0.05f);
    EXPECT_EQ(chunks.Mesh().colors.size(), chunks.Mesh().positions.size());

    // A sun straight overhead shades nothing; one below the horizon everything.
    EXPECT_FLOAT_EQ(TerrainShade::Bake(t, Vec3(0, 1, 0)).Sample(50.0f, 50.0f), 1.0f);
    EXPECT_FLOAT_EQ(TerrainShade::Bake(t, Vec3(1, -0.1f, 0)).Sample(10.0f, 50.0f), 0.0f);
    EXPECT_FLOAT_EQ(TerrainShade{}.Sample(10.0f, 50.0f), 1.0f);
}

// What the terrain's vertex shader morphs by: a vertex that only the finer level has slides onto
// the next coarser level's surface; one the coarser level shares stays where it is. Along an edge
// that surface is the straight line between the coarser level's vertices.
TEST(TerrainChunks, AVertexOfOnlyItsLevelMorphsOntoTheNextCoarserSurface) {
    const TerrainRenderData t = Hills();
    TerrainChunks chunks;
    chunks.Build(t, 16, 3);
    const MeshData& m = chunks.Mesh();
    const float cell = t.size.x / 64.0f;
    int moved = 0;
    for (size_t v = 0; v < m.positions.size(); ++v) {
        const Vec3& p = m.positions[v];
        if (std::abs(p.z) > 1e-4f) continue;  // the terrain's edge z = 0: grid and skirt alike
        const int k = static_cast<int>(std::lround(p.x / cell));
        const int own = static_cast<int>(m.colors[v].g);
        ASSERT_GE(own, 0);
        ASSERT_LE(own, 2);
        const float top = t.heights[static_cast<size_t>(k)] * t.size.y;
        if (std::abs(p.y - top) > 1e-3f) continue;  // a skirt's foot
        if (own == 2) {
            EXPECT_EQ(m.colors[v].r, 0.0f) << k;
            continue;
        }
        EXPECT_EQ(k % (2 << own), 1 << own) << "the level's own vertices";
        EXPECT_NEAR(p.y + m.colors[v].r, EdgeHeight(t, true, 0, k, 2 << own), 1e-3f) << k;
        if (std::abs(m.colors[v].r) > 1e-3f) ++moved;
    }
    EXPECT_GT(moved, 10);
}

// Which skirts are drawn: none between neighbours at one level, both sides' where two levels
// meet or a neighbour is not drawn, and every side on the terrain's border.
TEST(TerrainChunks, SkirtsAreDrawnOnlyWhereTheNeighbourIsAtAnotherLevelOrMissing) {
    const TerrainRenderData t = Hills();
    TerrainChunks chunks;
    chunks.Build(t, 16, 4);
    using Edge = TerrainChunks::Edge;
    auto drawn = [&](const std::vector<int>& level, int chunk, int l, int edge) {
        std::vector<TerrainChunks::Range> ranges;
        chunks.RangesAtLevel(level, l, ranges);
        const TerrainChunks::Range& r = chunks.Chunks()[static_cast<size_t>(chunk)].skirts[static_cast<size_t>(l)]
                                                                                      [static_cast<size_t>(edge)];
        for (const TerrainChunks::Range& d : ranges) {
            if (d.first <= r.first && r.first + r.count <= d.first + d.count) return true;
        }
        return false;
    };
    // Chunk 5 is (1, 1): neighbours 1 (low z), 9 (high z), 4 (low x), 6 (high x).
    EXPECT_EQ(chunks.Neighbour(5, TerrainChunks::kLowZ), 1);
    EXPECT_EQ(chunks.Neighbour(5, TerrainChunks::kHighX), 6);
    EXPECT_EQ(chunks.Neighbour(0, TerrainChunks::kLowX), -1);
    std::vector<int> level(16, 2);
    level[6] = 1;   // a finer neighbour on the high-x side
    level[9] = -1;  // culled
    struct Case {
        int chunk, l;
        Edge edge;
        bool drawn;
    };
    for (const Case& c : {Case{5, 2, TerrainChunks::kLowZ, false}, Case{5, 2, TerrainChunks::kLowX, false},
                          Case{5, 2, TerrainChunks::kHighX, true}, Case{6, 1, TerrainChunks::kLowX, true},
                          Case{5, 2, TerrainChunks::kHighZ, true}, Case{0, 2, TerrainChunks::kLowX, true},
                          Case{0, 2, TerrainChunks::kLowZ, true}, Case{0, 2, TerrainChunks::kHighX, false}}) {
        EXPECT_EQ(drawn(level, c.chunk, c.l, c.edge), c.drawn) << c.chunk << " edge " << c.edge;
    }
    // The surface of every chunk at its level is drawn, and nothing of a chunk at another.
    std::vector<TerrainChunks::Range> ranges;
    chunks.RangesAtLevel(level, 1, ranges);
    int count = 0;
    for (const TerrainChunks::Range& r : ranges) count += r.count;
    const auto& six = chunks.Chunks()[6];
    EXPECT_EQ(count, six.surface[1].count + six.skirts[1][0].count + six.skirts[1][1].count +
                         six.skirts[1][2].count + six.skirts[1][3].count);
}
