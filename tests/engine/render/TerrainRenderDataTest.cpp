/*
 * Checks terrain sampling, grass scattering, mip limits, procedural images and shader text through
 * plain function calls, without creating a window or a graphics context here. The terrain tests
 * fill in raw arrays and compare samples with values worked out by hand, while the grass tests
 * build fields from a small flat meadow and judge them by counts and positions. Scattered results
 * are mostly held to tolerances rather than exact numbers. The shader version line persists
 * between calls, so it is set before each preamble is requested.
 */
#include "engine/render/GrassField.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace {

using namespace engine;

// 64 by 64 metres of flat ground. The 17 height samples a side stand 4 metres apart, and the 16 by
// 16 detail cells are 4 metres wide too.
TerrainRenderData Meadow(float density) {
    TerrainRenderData t = TerrainRenderData::Flat(Vec3(64, 10, 64), 17);
    t.detailResolution = 16;
    t.detailDensity.assign(16 * 16, density);
    return t;
}

TEST(TerrainRenderData, HeightsFollowTheTrianglesAndClampAtTheEdges) {
    TerrainRenderData t;
    t.size = Vec3(10, 4, 10);
    t.heightResolution = 2;
    // Stored x first: 0 and 1 along z = 0, then 0.5 and 0.5 along z = 10, all scaled by the height
    // of 4. A bilinear blend would give 2 at the centre and 2.75 at (7.5, 2.5); the triangles give
    // 1 and 2.5.
    t.heights = {0.0f, 1.0f, 0.5f, 0.5f};
    EXPECT_FLOAT_EQ(t.SampleHeight(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(t.SampleHeight(10, 0), 4.0f);
    EXPECT_FLOAT_EQ(t.SampleHeight(5, 0), 2.0f);
    // The centre lies on the diagonal from (0, 0) to (10, 10): halfway between 0 and 0.5.
    EXPECT_FLOAT_EQ(t.SampleHeight(5, 5), 1.0f);
    // Either side of the diagonal uses its own triangle: (7.5, 2.5) is on 00-10-11.
    EXPECT_FLOAT_EQ(t.SampleHeight(7.5f, 2.5f), (0.0f + 0.75f * 1.0f + 0.25f * (0.5f - 1.0f)) * 4.0f);
    EXPECT_FLOAT_EQ(t.SampleHeight(-50, 0), 0.0f);
    EXPECT_FLOAT_EQ(t.SampleHeight(50, 0), 4.0f);
}

TEST(TerrainRenderData, AlphaWeightsPackToBytesAndSampleBackNormalised) {
    TerrainRenderData t = TerrainRenderData::Flat(Vec3(10, 1, 10));
    t.SetAlphaWeights(2, {Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0.5f, 0.5f, 0, 0), Vec4(0, 0, 2, -1)});
    ASSERT_EQ(t.alphaMap.size(), 16u);
    // Four weights per texel, row by row, so the byte index is texel * 4 + channel: 4 + 1 is the
    // second weight of texel (1, 0).
    EXPECT_EQ(t.alphaMap[4 + 1], 255);
    EXPECT_EQ(t.alphaMap[12 + 2], 255);  // clamped to 1
    EXPECT_EQ(t.alphaMap[12 + 3], 0);    // clamped to 0
    // Texels are 5 metres wide, so this point is a texel's centre. A half has no exact byte value
    // (127 / 255 is 0.498), hence the tolerance below.
    Vec4 w = t.SampleAlpha(2.5f, 7.5f);  // texel (0, 1)
    EXPECT_NEAR(w.x, 0.5f, 0.01f);
    EXPECT_NEAR(w.y, 0.5f, 0.01f);
    EXPECT_EQ(t.SampleAlpha(7.5f, 2.5f), Vec4(0, 1, 0, 0));
}

TEST(GrassField, CountFollowsDensityAndArea) {
    GrassSettings s;
    s.tuftsPerSquareMetre = 2.0f;
    for (float density : {0.0f, 0.25f, 1.0f}) {
        GrassField f;
        f.Build(Meadow(density), s);
        double expected = 64.0 * 64.0 * 2.0 * density;
        // The margin is three times the square root of the expected count, plus one. At density 1
        // that is 8192 give or take 272; at density 0 it leaves room for one tuft at most.
        EXPECT_NEAR(static_cast<double>(f.TuftCount()), expected, 3.0 * std::sqrt(expected) + 1.0) << density;
    }
}

TEST(GrassField, SameSeedSameGrassAndOtherSeedOtherGrass) {
    GrassSettings s;
    GrassField a, b, c;
    a.Build(Meadow(1.0f), s);
    b.Build(Meadow(1.0f), s);
    s.seed = 2;
    c.Build(Meadow(1.0f), s);
    auto pa = a.All(), pb = b.All(), pc = c.All();
    // Stops the test on a mismatch, because the loop below indexes both lists by the size of the
    // first.
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i].position, pb[i].position);
    ASSERT_FALSE(pc.empty());
    EXPECT_NE(pa[0].position, pc[0].position);
}

TEST(GrassField, TuftsStayOnTheTerrainAndOnTheGround) {
    TerrainRenderData t = Meadow(1.0f);
    // A ramp along x: each row of 17 samples climbs from 0 to 1, which is 0 to 10 metres, so tufts
    // placed at a constant height would fail.
    for (size_t i = 0; i < t.heights.size(); ++i) t.heights[i] = static_cast<float>(i % 17) / 16.0f;
    GrassField f;
    f.Build(t, GrassSettings{});
    for (const GrassTuft& g : f.All()) {
        EXPECT_GE(g.position.x, 0.0f);
        EXPECT_LE(g.position.x, 64.0f);
        EXPECT_NEAR(g.position.y, t.SampleHeight(g.position.x, g.position.z), 1e-4f);
    }
}

TEST(GrassField, GatherTakesNearbyCellsAndTheDensityShareOfEach) {
    GrassSettings s;
    s.tuftsPerSquareMetre = 4.0f;
    GrassField f;
    f.Build(Meadow(1.0f), s, 8.0f);
    std::vector<const GrassTuft*> all, half, nearCorner;
    f.Gather(Vec3(32, 0, 32), 1000.0f, 1.0f, all);
    f.Gather(Vec3(32, 0, 32), 1000.0f, 0.5f, half);
    f.Gather(Vec3(0, 0, 0), 10.0f, 1.0f, nearCorner);
    EXPECT_EQ(all.size(), f.TuftCount());
    // Cells of 8 metres make 8 by 8 = 64 of them. Rounding the share in each cell can shift the
    // total by up to one tuft per cell.
    EXPECT_NEAR(static_cast<double>(half.size()), 0.5 * static_cast<double>(all.size()), 64.0);
    // Whole cells are taken, so tufts beyond the 10 metre radius may appear. The bound below adds
    // 12 metres, a little over a cell's diagonal of 11.3.
    EXPECT_LT(nearCorner.size(), all.size() / 8);
    for (const GrassTuft* g : nearCorner)
        EXPECT_LT(std::hypot(g->position.x, g->position.z), 10.0f + 8.0f * 1.5f);
    // The thinned half is spread over the whole meadow, not bunched in a corner.
    int left = 0;
    for (const GrassTuft* g : half) left += g->position.x < 32.0f ? 1 : 0;
    EXPECT_NEAR(left, static_cast<int>(half.size()) / 2, static_cast<int>(half.size()) / 10);
}

TEST(Texture, MipLimitNeverPassesTheSmallestLevel) {
    EXPECT_EQ(Texture::FullMipCount(1, 1), 1);
    EXPECT_EQ(Texture::FullMipCount(1024, 1024), 11);
    EXPECT_EQ(Texture::FullMipCount(256, 64), 9);
    struct Case {
        int limit, levels, base;
    };
    // The limit is clamped to 0 up to levels - 1: 20 of 9 levels gives 8, -1 gives 0, and a
    // texture with a single level stays at 0.
    for (Case c : {Case{0, 9, 0}, Case{2, 9, 2}, Case{20, 9, 8}, Case{-1, 9, 0}, Case{2, 1, 0}}) {
        EXPECT_EQ(Texture::BaseLevelFor(c.limit, c.levels), c.base) << c.limit << " of " << c.levels;
    }
}

TEST(ProceduralTextures, NoiseTilesAcrossItsEdges) {
    const int n = 64;
    auto v = ProceduralTextures::TileableNoise(n, 4, 4, 9);
    // The jump across the wrap (last column to first) is no bigger than a typical step inside.
    double inside = 0.0, wrap = 0.0;
    for (int y = 0; y < n; ++y) {
        // Columns 31 and 32 stand for a typical step, summed over the 64 rows. The small constant
        // in the check keeps it meaningful if both sums are nearly zero.
        inside += std::abs(v[static_cast<size_t>(y * n + n / 2)] - v[static_cast<size_t>(y * n + n / 2 - 1)]);
        wrap += std::abs(v[static_cast<size_t>(y * n)] - v[static_cast<size_t>(y * n + n - 1)]);
    }
    EXPECT_LT(wrap, 3.0 * inside + 1e-3);
    for (float x : v) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 1.0f);
    }
}

TEST(ProceduralTextures, GroundLayersHaveTheirColours) {
    // Averages red, green and blue over the image and ignores alpha, so the checks compare overall
    // tint and not single pixels.
    auto mean = [](const Image& img) {
        Vec3 s(0.0f);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color c = img.Pixel(x, y);
                s += Vec3(c.r, c.g, c.b);
            }
        return s / static_cast<float>(img.width * img.height);
    };
    Vec3 grass = mean(ProceduralTextures::Ground(GroundLayer::Grass, 32));
    Vec3 dirt = mean(ProceduralTextures::Ground(GroundLayer::Dirt, 32));
    Vec3 rock = mean(ProceduralTextures::Ground(GroundLayer::Rock, 32));
    EXPECT_GT(grass.y, grass.x);
    EXPECT_GT(dirt.x, dirt.z);
    EXPECT_NEAR(rock.x, rock.z, 0.05f);
    // Stone, not snow: in full sun a light grey read as white.
    EXPECT_LT(rock.y, 0.4f);
    Vec3 planks = mean(ProceduralTextures::Planks(32));
    EXPECT_GT(planks.x, planks.y);
    EXPECT_GT(planks.y, planks.z);
}

TEST(Shader, TheEsPreambleDeclaresPrecisionAndTheDesktopOneDoesNot) {
    Shader::SetVersionLine("#version 300 es");
    std::string es = Shader::Preamble({"INSTANCED"});
    Shader::SetVersionLine("#version 330 core");
    std::string desktop = Shader::Preamble({});
    // Searching backwards from position 0 can only match at the start, so this means "begins
    // with". GLSL wants the version directive ahead of everything else.
    EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(es.find("precision highp float;"), std::string::npos);
    EXPECT_NE(es.find("precision highp sampler2DShadow;"), std::string::npos);
    EXPECT_NE(es.find("#define INSTANCED"), std::string::npos);
    EXPECT_EQ(desktop, "#version 330 core\n");
}

TEST(BuiltinShaders, SourcesAvoidDesktopOnlyGlsl) {
    // What GLSL ES 3.00 lacks and a desktop compiler would accept silently.
    const char* forbidden[] = {"#version", "layout(binding", "texture2D(",         "gl_FragColor",
                               "double ",  "dvec",           "textureQueryLevels", "noperspective"};
    for (const BuiltinShader& s : BuiltinShaders::All()) {
        // "#version" is listed because the preamble already supplies that line, and a second one
        // further down would not compile.
        for (const char* f : forbidden) {
            EXPECT_EQ(s.vertex.find(f), std::string::npos) << s.name << " vertex uses " << f;
            EXPECT_EQ(s.fragment.find(f), std::string::npos) << s.name << " fragment uses " << f;
        }
    }
    EXPECT_EQ(BuiltinShaders::Find("Nope"), nullptr);
    EXPECT_NE(BuiltinShaders::Find("Sky"), nullptr);
}

}  // namespace
