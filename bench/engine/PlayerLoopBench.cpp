#include <benchmark/benchmark.h>

#include "engine/scene/Runtime.h"

namespace {

class Idle : public engine::Component {};

// One frame of the player loop (one physics step) with many components that do nothing.
void BM_PlayerLoopFrame(benchmark::State& state) {
    engine::Runtime runtime(0.02);
    engine::Scene& scene = runtime.Scenes().CreateScene("Bench");
    for (int i = 0; i < state.range(0); ++i) scene.CreateObject("idle").AddComponent<Idle>();
    runtime.Frame(0.02);
    for (auto _ : state) runtime.Frame(0.02);
    state.SetLabel(std::to_string(state.range(0)) + " components");
}
BENCHMARK(BM_PlayerLoopFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
