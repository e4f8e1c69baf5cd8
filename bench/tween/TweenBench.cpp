#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// One advance of N running float tweens: the per-frame cost of the facility, measured without the
// rest of the player loop.
void BM_TweenAdvance(benchmark::State& state) {
    Runtime runtime;
    Tweens& tweens = Tweens::Of(runtime);
    const int count = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        // Long enough never to finish while the benchmark runs.
        tweens.To(0.0f, 1.0f, 1e9f, [v](const float& x) { *v = x; }).SetEasing(Easing::InOutCubic);
    }
    runtime.Frame(1.0 / 60.0);  // the tweens are now older than the frame, so every advance moves them
    for (auto _ : state) {
        tweens.Advance();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenAdvance)->Arg(16)->Arg(256)->Arg(4096);

// Making and killing a tween, as owners do whenever a value gets a new target.
void BM_TweenStartKill(benchmark::State& state) {
    Runtime runtime;
    Tweens& tweens = Tweens::Of(runtime);
    float value = 0.0f;
    Tween running;
    int n = 0;
    for (auto _ : state) {
        running.Kill();
        running = tweens.To(value, 1.0f, 0.5f, [&value](const float& x) { value = x; });
        // Dropping finished tweens happens in the advance; do it now and then as frames would.
        if (++n % 64 == 0) runtime.Frame(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_TweenStartKill);

}  // namespace
