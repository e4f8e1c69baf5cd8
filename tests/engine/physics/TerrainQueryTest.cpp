// A terrain's triangle queries: the grid's cells hand on the triangles whose bounds reach into the
// box in the order the shape's triangle tree would, for boxes of every size and height, from a
// freshly built tree and from one read back from the cache.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<TerrainData> Ridges() {
    const int n = 97;
    auto data = std::make_shared<TerrainData>(n, Vec3(48.0f, 6.0f, 48.0f));
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // Ridges, a flat shelf (equal heights, where boxes sit exactly on the corners) and noise.
            const float shelf = (x > 60 && z > 60) ? 0.25f : 0.0f;
            const float h = shelf > 0.0f ? shelf : 0.3f + 0.2f * std::sin(x * 0.35f) * std::cos(z * 0.21f) + 0.01f * ((x * 7 + z * 13) % 5);
            data->SetNormalizedHeight(x, z, h);
        }
    }
    return data;
}

struct Tally {
    int boxes = 0;
    int several = 0;      // boxes meeting two triangles or more
    int outOfIndex = 0;   // ... whose tree order is not the triangles' index order
};

Tally Compare(const TerrainCollider& terrain) {
    Tally tally;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-2.0f, 50.0f), up(-0.5f, 6.5f), size(0.0f, 1.0f);
    const float spacing = 0.5f;
    for (int i = 0; i < 6000; ++i) {
        Vec3 lo(across(random), up(random), across(random));
        // Mostly boxes a wheel or a frame would ask about; some thin, flat or many cells wide.
        const float reach = i % 50 == 0 ? 8.0f : i % 7 == 0 ? 0.05f : 2.5f;
        Vec3 extent(reach * size(random), reach * size(random) * 0.5f, reach * size(random));
        if (i % 11 == 0) extent.y = 0.0f;
        if (i % 13 == 0) {
            // Faces exactly on grid lines and on the shelf's height.
            lo.x = std::round(lo.x / spacing) * spacing;
            lo.z = std::round(lo.z / spacing) * spacing;
            extent.x = std::round(extent.x / spacing) * spacing;
            lo.y = 1.5f - extent.y * (i % 2);
        }
        const Vec3 hi = lo + extent;
        const std::vector<int> cells = terrain.TrianglesMeeting(lo, hi, false);
        const std::vector<int> tree = terrain.TrianglesMeeting(lo, hi, true);
        EXPECT_EQ(cells, tree) << "box " << i << " from (" << lo.x << ", " << lo.y << ", " << lo.z << ") to (" << hi.x
                               << ", " << hi.y << ", " << hi.z << ")";
        if (cells != tree) return tally;
        ++tally.boxes;
        if (cells.size() >= 2) ++tally.several;
        if (!std::is_sorted(cells.begin(), cells.end())) ++tally.outOfIndex;
    }
    return tally;
}

TEST(TerrainQuery, TheCellsHandOnWhatTheTreeWouldInItsOrder) {
    const fs::path folder = fs::temp_directory_path() / ("loamline-terrain-query-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const auto data = Ridges();
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "tree read from the cache" : "tree built");
        // The first pass with a cache folder writes the file, the second reads it.
        for (int pass = 0; pass < (cached ? 2 : 1); ++pass) {
            TerrainCollider::SetCacheFolder(cached ? folder : fs::path());
            PhysicsScene s;
            TerrainCollider& terrain = s.Terrain(data, Vec3(3.0f, -1.0f, 2.0f));
            s.Step();
            EXPECT_EQ(terrain.ShapeFromCache(), cached && pass == 1);
            const Tally tally = Compare(terrain);
            EXPECT_EQ(tally.boxes, 6000);
            EXPECT_GT(tally.several, 1000);
            EXPECT_GT(tally.outOfIndex, 100);
        }
    }
    TerrainCollider::SetCacheFolder({});
    fs::remove_all(folder);
}

}  // namespace
