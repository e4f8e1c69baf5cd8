#include <benchmark/benchmark.h>

#include "content/park/FeatureMeshes.h"
#include "content/park/ParkGenerator.h"
#include "content/park/RidingScenes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"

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

void BM_RockGardenMesh(benchmark::State& state) {
    uint64_t seed = 1;
    for (auto _ : state) {
        engine::TriangleMesh mesh = FeatureMeshes::RockGarden({}, seed++);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(BM_RockGardenMesh)->Unit(benchmark::kMicrosecond);

}  // namespace
