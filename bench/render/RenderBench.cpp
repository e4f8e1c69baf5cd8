/*
 * Times the CPU side of preparing render geometry: scattering and gathering grass, turning heights
 * into a mesh, and merging props into a batch. Meadow supplies the same kind of synthetic terrain
 * to the first three benchmarks, built before the timed loop so its cost is left out. The build
 * benchmarks create their result afresh in each iteration, while the gather benchmark queries one
 * field that was built beforehand.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/render/GrassField.h"
#include "engine/render/MeshBuilder.h"

namespace {

using namespace engine;

TerrainRenderData Meadow(int resolution, float size) {
    TerrainRenderData t;
    t.size = Vec3(size, 30.0f, size);
    t.heightResolution = resolution;
    // One value per sample, row by row along z: sample (x, z) sits at z * resolution + x. The
    // waves keep the values between 0.3 and 0.7.
    t.heights.resize(static_cast<size_t>(resolution * resolution));
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x)
            t.heights[static_cast<size_t>(z * resolution + x)] =
                0.5f +
                0.2f * std::sin(static_cast<float>(x) * 0.07f) * std::cos(static_cast<float>(z) * 0.05f);
    t.detailResolution = 128;
    t.detailDensity.assign(128 * 128, 0.8f);
    return t;
}

// Scattering the park's grass once at scene start (240 m square, 4 tufts per square metre).
void BM_GrassFieldBuild(benchmark::State& state) {
    TerrainRenderData t = Meadow(257, 240.0f);
    for (auto _ : state) {
        // A new field each time keeps every build starting from empty; its construction and
        // destruction are timed too.
        GrassField f;
        f.Build(t, GrassSettings{});
        benchmark::DoNotOptimize(f.TuftCount());
    }
}
BENCHMARK(BM_GrassFieldBuild)->Unit(benchmark::kMillisecond);

// Regathering the tufts near the camera, which happens every few metres of riding.
void BM_GrassFieldGather(benchmark::State& state) {
    TerrainRenderData t = Meadow(257, 240.0f);
    GrassField f;
    f.Build(t, GrassSettings{});
    std::vector<const GrassTuft*> near;
    float x = 20.0f;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later gathers can reuse the storage instead of
        // growing it again.
        near.clear();
        f.Gather(Vec3(x, 0.0f, 120.0f), 56.0f, 0.5f, near);
        // Steps through 20, 31, ... 196, 207 and then returns to 20, so 18 positions along the
        // middle of the 240 m field repeat in turn.
        x = x > 200.0f ? 20.0f : x + 11.0f;
        benchmark::DoNotOptimize(near.data());
    }
    // Counts the last gather only, so the figure depends on which position the run ended at.
    state.counters["tufts"] = static_cast<double>(near.size());
}
BENCHMARK(BM_GrassFieldGather)->Unit(benchmark::kMicrosecond);

// The terrain mesh of a 257 x 257 height field.
void BM_HeightfieldMesh(benchmark::State& state) {
    TerrainRenderData t = Meadow(257, 240.0f);
    for (auto _ : state) {
        MeshData m = MeshBuilder::Heightfield(257, t.size, t.heights);
        benchmark::DoNotOptimize(m.positions.data());
    }
}
BENCHMARK(BM_HeightfieldMesh)->Unit(benchmark::kMillisecond);

// Merging 500 static props into one batch.
void BM_StaticBatchAppend(benchmark::State& state) {
    MeshData prop = MeshBuilder::Conifer(8.0f, 2.0f, {0.4f, 0.3f, 0.2f, 1}, {0.1f, 0.4f, 0.1f, 1});
    for (auto _ : state) {
        MeshData batch;
        for (int i = 0; i < 500; ++i) {
            Mat4 m(1.0f);
            // The fourth column holds the translation. Props fill rows of 25, 4 m apart: i = 26
            // lands in column 1 of row 1, at (4, 0, 4), and 500 props make 20 rows.
            m[3] = Vec4(static_cast<float>(i % 25) * 4.0f, 0.0f, static_cast<float>(i / 25) * 4.0f, 1.0f);
            batch.Append(prop, m);
        }
        benchmark::DoNotOptimize(batch.positions.data());
    }
}
BENCHMARK(BM_StaticBatchAppend)->Unit(benchmark::kMillisecond);

}  // namespace
