#include <benchmark/benchmark.h>

#include "content/park/FeatureMeshes.h"
#include "content/park/ParkGenerator.h"
#include "content/park/RidingScenes.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace {

using namespace Content;

// The whole park from its seed: trail, terrain, paint, grass, features and obstacles.
void BM_GenerateDefaultPark(benchmark::State& state) {
    for (auto _ : state) {
        ParkLayout layout = ParkGenerator::Generate();
        benchmark::DoNotOptimize(layout.heights.data());
    }
}
BENCHMARK(BM_GenerateDefaultPark)->Unit(benchmark::kMillisecond);

// The height field's resolution is what the terrain pass scales with.
void BM_GenerateParkAtResolution(benchmark::State& state) {
    ParkSettings settings;
    settings.resolution = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ParkLayout layout = ParkGenerator::Generate(settings);
        benchmark::DoNotOptimize(layout.heights.data());
    }
}
BENCHMARK(BM_GenerateParkAtResolution)->Arg(257)->Arg(513)->Unit(benchmark::kMillisecond);

// Building the scene from a generated layout: the terrain collider, the feature meshes' trees,
// the obstacles and the collider cache.
void BM_BuildParkScene(benchmark::State& state) {
    const auto layout = DefaultParkLayout();
    for (auto _ : state) {
        engine::Runtime runtime;
        engine::PhysicsWorld::Of(runtime);
        runtime.Scenes().Register("Park", [&](engine::Scene& scene) { BuildPark(scene, layout); });
        benchmark::DoNotOptimize(&runtime.Scenes().LoadScene("Park"));
    }
}
BENCHMARK(BM_BuildParkScene)->Unit(benchmark::kMillisecond);

// A wheel's suspension cast as the bike makes it on the park: from half a metre above the trail,
// straight down, 0.6 m, against the "Ground" layer, in the full park world (every feature, obstacle
// and wall) or with the terrain alone (argument 0): the difference is what the rest of the world adds
// to every wheel's cast.
void BM_ParkWheelRay(benchmark::State& state) {
    const auto layout = DefaultParkLayout();
    engine::Runtime runtime;
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(runtime);
    if (state.range(0) != 0) {
        runtime.Scenes().Register("Park", [&](engine::Scene& scene) { BuildPark(scene, layout); });
        runtime.Scenes().LoadScene("Park");
    } else {
        engine::Scene& scene = runtime.Scenes().CreateScene("Terrain");
        auto data = std::make_shared<engine::TerrainData>(layout->resolution, layout->size);
        data->SetNormalizedHeights(layout->heights);
        engine::SceneObject& terrain = scene.CreateObject("Terrain");
        terrain.SetLayer(engine::PhysicsLayers::kGround);
        terrain.transform.SetPosition(layout->origin);
        terrain.AddComponent<engine::TerrainCollider>().SetTerrainData(data);
    }
    const engine::LayerMask ground = engine::LayerMask::GetMask({"Ground"});
    size_t i = 0;
    engine::RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        const engine::Vec3 p = layout->trail[i].position + engine::Vec3(0.0f, 0.5f, 0.0f);
        i = (i + 7) % layout->trail.size();
        hits += world.Raycast(p, engine::Vec3(0.0f, -1.0f, 0.0f), hit, 0.6f, ground) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    if (hits == 0) state.SkipWithError("no cast met the ground");
}
BENCHMARK(BM_ParkWheelRay)->Arg(1)->Arg(0);

void BM_RockGardenMesh(benchmark::State& state) {
    uint64_t seed = 1;
    for (auto _ : state) {
        engine::TriangleMesh mesh = FeatureMeshes::RockGarden({}, seed++);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(BM_RockGardenMesh)->Unit(benchmark::kMicrosecond);

}  // namespace
