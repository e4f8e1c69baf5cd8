// Costs the game pays every physics step: the wheels' and the landing prediction's casts against
// the park's terrain and meshes, and a world step with the bike's one body.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

using namespace engine;

namespace {

// Rolling hills: 513 x 513 samples over 500 m, up to 40 m high.
std::shared_ptr<TerrainData> Hills() {
    const int n = 513;
    auto data = std::make_shared<TerrainData>(n, Vec3(500.0f, 40.0f, 500.0f));
    std::vector<float> h(static_cast<size_t>(n) * n);
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            h[static_cast<size_t>(z) * n + x] =
                0.5f + 0.25f * std::sin(x * 0.037f) * std::cos(z * 0.029f) + 0.1f * std::sin((x + 2 * z) * 0.11f);
        }
    }
    data->SetNormalizedHeights(std::move(h));
    return data;
}

// A wavy sheet of 10 082 triangles (71 x 71 quads, 1 m each).
std::shared_ptr<TriangleMesh> Sheet() {
    return TriangleMesh::Grid(71, 1.0f, [](float x, float z) { return 0.5f * std::sin(x * 0.3f) + 0.3f * std::cos(z * 0.2f); });
}

// A runtime with one scene and its world.
struct BenchWorld {
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Bench");
    PhysicsWorld& world = PhysicsWorld::Of(runtime);
    int next = 0;

    BenchWorld& WithTerrain() {
        scene.CreateObject("Terrain").AddComponent<TerrainCollider>().SetTerrainData(Hills());
        return *this;
    }
    // Points spread over a square of `extent` metres from `margin`, in a fixed order.
    Vec2 NextPoint(float margin, int extent) {
        int i = next++;
        return Vec2(margin + static_cast<float>((i * 37) % extent), margin + static_cast<float>((i * 53) % extent));
    }
};

// A wheel's suspension cast: straight down onto the hills, 50 m long.
void BM_RaycastTerrain513(benchmark::State& state) {
    BenchWorld b;
    b.WithTerrain();
    RaycastHit hit;
    for (auto _ : state) {
        Vec2 p = b.NextPoint(5.0f, 490);
        benchmark::DoNotOptimize(b.world.Raycast(Vec3(p.x, 45.0f, p.y), -kUp, hit, 50.0f));
    }
}
BENCHMARK(BM_RaycastTerrain513);

// The landing prediction's segments: slanting line casts of a few metres across the field.
void BM_LinecastTerrain513Slanting(benchmark::State& state) {
    BenchWorld b;
    b.WithTerrain();
    RaycastHit hit;
    for (auto _ : state) {
        Vec2 p = b.NextPoint(5.0f, 490);
        benchmark::DoNotOptimize(b.world.Linecast(Vec3(p.x, 40.0f, p.y), Vec3(p.x + 3.0f, 10.0f, p.y + 2.0f), hit));
    }
}
BENCHMARK(BM_LinecastTerrain513Slanting);

void BM_RaycastMesh10k(benchmark::State& state) {
    BenchWorld b;
    b.scene.CreateObject("Mesh").AddComponent<MeshCollider>().SetSharedMesh(Sheet());
    RaycastHit hit;
    for (auto _ : state) {
        Vec2 p = b.NextPoint(0.5f, 70);
        benchmark::DoNotOptimize(b.world.Raycast(Vec3(p.x, 3.0f, p.y), -kUp, hit, 5.0f));
    }
}
BENCHMARK(BM_RaycastMesh10k);

// One fixed step of a world holding the terrain and one resting body.
void BM_StepOneBody(benchmark::State& state) {
    BenchWorld b;
    b.WithTerrain();
    SceneObject& bike = b.scene.CreateObject("Bike");
    bike.transform.SetPosition(Vec3(250.0f, 45.0f, 250.0f));
    bike.AddComponent<RigidBody>().SetMass(90.0f);
    bike.AddComponent<BoxCollider>().SetSize(Vec3(0.4f, 0.8f, 1.6f));
    b.world.SetAutoSimulation(false);
    for (int i = 0; i < 300; ++i) b.world.Simulate(0.02f);  // land and settle
    for (auto _ : state) b.world.Simulate(0.02f);
}
BENCHMARK(BM_StepOneBody);

void BM_BuildTerrain513(benchmark::State& state) {
    for (auto _ : state) BenchWorld().WithTerrain();
}
BENCHMARK(BM_BuildTerrain513)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
