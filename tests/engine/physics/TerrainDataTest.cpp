// Terrain data: heights on the collision triangles, smooth normals, splat texels, detail density.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/physics/TerrainData.h"

using namespace engine;

namespace {

TEST(TerrainData, TexelQueryReturnsThePaintedWeights) {
    TerrainData data(17, Vec3(100.0f, 10.0f, 50.0f));
    AlphaMap map(8, 4);
    map.Fill(Vec4(1.0f, 0.0f, 0.0f, 0.0f));
    map.SetPixel(3, 2, Vec4(0.25f, 0.75f, 0.0f, 0.0f));
    map.SetPixel(7, 3, Vec4(0.0f, 0.0f, 0.5f, 0.5f));
    data.SetAlphamapTexture(0, map);
    ASSERT_EQ(data.AlphamapTextureCount(), 1);
    EXPECT_EQ(data.GetAlphamapTexture(0).Width(), 8);
    struct Case {
        float nx, nz;
        Vec4 weights;
    };
    for (const Case& c : {Case{3.5f / 8.0f, 2.5f / 4.0f, Vec4(0.25f, 0.75f, 0.0f, 0.0f)},
                          Case{0.1f, 0.1f, Vec4(1.0f, 0.0f, 0.0f, 0.0f)},
                          Case{0.999f, 0.999f, Vec4(0.0f, 0.0f, 0.5f, 0.5f)},
                          Case{1.0f, 1.0f, Vec4(0.0f, 0.0f, 0.5f, 0.5f)}}) {  // clamped to the last texel
        EXPECT_EQ(data.GetAlphamapTexel(c.nx, c.nz), c.weights) << c.nx << "," << c.nz;
    }
    EXPECT_EQ(data.GetAlphamapTexture(0).GetPixel(3, 2), Vec4(0.25f, 0.75f, 0.0f, 0.0f));
    EXPECT_THROW(data.GetAlphamapTexture(1), IndexOutOfRangeError);
}

// A map over texels kept elsewhere reads them in place; its first change is made on a copy of
// its own, and a wrong count is refused.
TEST(TerrainData, AnAlphaMapSharesItsTexelsUntilItIsChanged) {
    auto texels = std::make_shared<std::vector<Vec4>>(6, Vec4(0.0f, 1.0f, 0.0f, 0.0f));
    (*texels)[4] = Vec4(0.5f, 0.5f, 0.0f, 0.0f);
    AlphaMap map(3, 2, texels);
    EXPECT_EQ(map.GetPixel(1, 1), Vec4(0.5f, 0.5f, 0.0f, 0.0f));
    AlphaMap copy = map;
    copy.SetPixel(1, 1, Vec4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(copy.GetPixel(1, 1), Vec4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(map.GetPixel(1, 1), Vec4(0.5f, 0.5f, 0.0f, 0.0f));
    EXPECT_EQ((*texels)[4], Vec4(0.5f, 0.5f, 0.0f, 0.0f));
    EXPECT_THROW(AlphaMap(4, 2, texels), ArgumentError);
    EXPECT_THROW(AlphaMap(3, 2, nullptr), ArgumentError);
}

TEST(TerrainData, HeightFollowsTheTriangles) {
    // One cell, corners 0, 1, 2, 3 m high at (0,0), (1,0), (0,1), (1,1): the split along
    // (0,0)-(1,1) gives two planes.
    TerrainData data(2, Vec3(10.0f, 4.0f, 10.0f));
    data.SetNormalizedHeights({0.0f, 0.25f, 0.5f, 0.75f});
    struct Case {
        float nx, nz, height;
    };
    // Upper half (z >= x) through (0,0,0), (0,1,2), (1,1,3): h = 2 z + x; lower through
    // (0,0,0), (1,1,3), (1,0,1): h = x + 2 z as well, since this field is one plane.
    for (const Case& c : {Case{0.0f, 0.0f, 0.0f}, Case{1.0f, 1.0f, 3.0f}, Case{0.2f, 0.7f, 1.6f}, Case{0.7f, 0.2f, 1.1f}}) {
        EXPECT_NEAR(data.GetInterpolatedHeight(c.nx, c.nz), c.height, 1e-5f);
    }
    // A saddle makes the split visible: only (1,1) raised.
    data.SetNormalizedHeights({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(data.GetInterpolatedHeight(0.5f, 0.5f), 2.0f, 1e-5f);   // on the diagonal: half of 4 m
    EXPECT_NEAR(data.GetInterpolatedHeight(0.75f, 0.25f), 1.0f, 1e-5f);  // lower half: h = 4 z
    EXPECT_NEAR(data.GetInterpolatedHeight(0.25f, 0.75f), 1.0f, 1e-5f);  // upper half: h = 4 x
}

TEST(TerrainData, NormalsOfASlope) {
    TerrainData data(5, Vec3(4.0f, 4.0f, 4.0f));
    for (int z = 0; z < 5; ++z) {
        for (int x = 0; x < 5; ++x) data.SetNormalizedHeight(x, z, 0.25f * 0.5f * x);  // h = 0.5 x (m)
    }
    Vec3 expected = glm::normalize(Vec3(-0.5f, 1.0f, 0.0f));
    for (Vec2 p : {Vec2(0.0f), Vec2(0.3f, 0.9f), Vec2(1.0f), Vec2(0.55f, 0.1f)}) {
        EXPECT_NEAR(glm::distance(data.GetInterpolatedNormal(p.x, p.y), expected), 0.0f, 1e-5f);
    }
    EXPECT_NEAR(glm::length(data.GetInterpolatedNormal(0.37f, 0.61f)), 1.0f, 1e-6f);
}

TEST(TerrainData, TrianglesAndDensity) {
    TerrainData data(3, Vec3(2.0f, 1.0f, 2.0f));
    EXPECT_EQ(data.TriangleCount(), 8);
    Vec3 v0, v1, v2;
    data.TriangleVertices(2 * (1 * 2 + 0) + 1, v0, v1, v2);  // cell (0, 1), lower triangle
    EXPECT_EQ(v0, Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(v1, Vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(v2, Vec3(1.0f, 0.0f, 1.0f));
    data.SetDetailObjectDensity(0.4f);
    EXPECT_EQ(data.DetailObjectDensity(), 0.4f);
    EXPECT_THROW(TerrainData(1, Vec3(1.0f)), ArgumentError);
    EXPECT_THROW(data.SetNormalizedHeights({0.0f}), ArgumentError);
}

}  // namespace
