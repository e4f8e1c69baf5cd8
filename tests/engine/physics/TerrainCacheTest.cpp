// The terrain collider's cached tree: a fresh cache, a cache read back, a damaged or cut-short file
// and heights that changed all give the same ground, and only a sound file made for these very
// heights is used.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<TerrainData> Bumps(float lift) {
    const int n = 65;
    auto data = std::make_shared<TerrainData>(n, Vec3(16.0f, 4.0f, 16.0f));
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            data->SetNormalizedHeight(x, z, lift + 0.1f * std::sin(x * 0.4f) * std::cos(z * 0.3f));
        }
    }
    return data;
}

struct Ride {
    bool fromCache;
    Vec3 position;
    Quat rotation;
};

// A crate tumbling over the bumps: its pose after three seconds, bit for bit.
Ride DropCrate(const std::shared_ptr<TerrainData>& data) {
    PhysicsScene s;
    TerrainCollider& terrain = s.Terrain(data, Vec3(0.0f));
    RigidBody& crate = s.DynamicBox(Vec3(6.0f, 4.0f, 7.0f), Vec3(0.6f, 0.4f, 1.0f), 5.0f);
    crate.SetAngularVelocity(Vec3(1.0f, 0.5f, 2.0f));
    crate.SetVelocity(Vec3(1.5f, 0.0f, 0.5f));
    s.Step(150);
    return {terrain.ShapeFromCache(), crate.Position(), crate.Rotation()};
}

bool Same(const Ride& a, const Ride& b) { return a.position == b.position && a.rotation == b.rotation; }

fs::path OnlyFile(const fs::path& folder) {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(folder)) found = entry.path();
    return found;
}

TEST(TerrainCache, OnlyASoundFileForTheseHeightsIsUsed) {
    const fs::path folder = fs::temp_directory_path() / ("loamline-terrain-cache-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    TerrainCollider::SetCacheFolder(folder);
    const auto data = Bumps(0.5f);

    const Ride built = DropCrate(data);
    EXPECT_FALSE(built.fromCache);
    const fs::path file = OnlyFile(folder);
    ASSERT_FALSE(file.empty());
    const auto size = fs::file_size(file);

    const Ride read = DropCrate(data);
    EXPECT_TRUE(read.fromCache);
    EXPECT_TRUE(Same(read, built));

    struct Damage {
        const char* name;
        void (*apply)(const fs::path& file, uintmax_t size);
    };
    const Damage damages[] = {
        {"a flipped byte", [](const fs::path& f, uintmax_t size) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(static_cast<std::streamoff>(size / 2));
             io.put('\x5A');
         }},
        {"cut short", [](const fs::path& f, uintmax_t size) { fs::resize_file(f, size - 100); }},
        {"empty", [](const fs::path& f, uintmax_t) { fs::resize_file(f, 0); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        d.apply(file, size);
        const Ride rebuilt = DropCrate(data);
        EXPECT_FALSE(rebuilt.fromCache);
        EXPECT_TRUE(Same(rebuilt, built));
        EXPECT_EQ(fs::file_size(file), size);  // written anew
        EXPECT_TRUE(DropCrate(data).fromCache);
    }

    // Other heights are another terrain: its own file, never this one's tree.
    const Ride other = DropCrate(Bumps(0.55f));
    EXPECT_FALSE(other.fromCache);
    EXPECT_FALSE(Same(other, built));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 2);

    TerrainCollider::SetCacheFolder({});
    EXPECT_FALSE(DropCrate(data).fromCache);
    fs::remove_all(folder);
}

}  // namespace
