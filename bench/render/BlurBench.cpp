#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include <epoxy/gl.h>

#include "engine/platform/Window.h"
#include "MeadowTerrain.h"
#include "engine/render/BlurPass.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Runtime.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// Marks a point of the frame: waits for the GPU to finish what came before and notes the time.
class StopwatchPass : public RenderPass {
public:
    StopwatchPass(int event, Clock::time_point* at) : _at(at) { renderPassEvent = event; }
    void Execute(RenderContext&) override {
        glFinish();
        *_at = Clock::now();
    }

private:
    Clock::time_point* _at;
};

class StopwatchFeature : public RendererFeature {
public:
    Clock::time_point opaqueStart, opaqueEnd, blurStart, blurEnd;
    void Create() override {}
    void AddRenderPasses(Renderer& renderer, RenderContext&) override {
        for (StopwatchPass* p : {&_a, &_b, &_c}) renderer.EnqueuePass(*p);
    }

private:
    StopwatchPass _a{static_cast<int>(RenderPassEvent::BeforeRenderingOpaques), &opaqueStart};
    StopwatchPass _b{static_cast<int>(RenderPassEvent::AfterRenderingOpaques), &opaqueEnd};
    StopwatchPass _c{static_cast<int>(RenderPassEvent::AfterRenderingSkybox), &blurStart};

public:
    StopwatchPass _d{static_cast<int>(RenderPassEvent::AfterRenderingSkybox) + 1, &blurEnd};
};

class BlurEndFeature : public RendererFeature {
public:
    explicit BlurEndFeature(StopwatchFeature& watch) : _watch(watch) {}
    void Create() override {}
    void AddRenderPasses(Renderer& renderer, RenderContext&) override { renderer.EnqueuePass(_watch._d); }

private:
    StopwatchFeature& _watch;
};

// The background blur against the terrain it blurs, at 1280 x 720 and render scale 1, on whatever GL
// the display offers: "terrain_ms" is the opaque pass (a 240 m terrain of 129 x 129 samples filling
// the lower part of the view, no grass), "blur_ms" the blur chain with its default five passes on
// quarter-size targets. Argument: 0 blur off, 1 blur on.
void BM_BlurAgainstTerrain(benchmark::State& state) {
    if (!Window::DisplayAvailable()) {
        state.SkipWithError("no display");
        return;
    }
    {
        loamline_bench::BenchFrame frame(1.0f);
        Runtime& runtime = frame.runtime;
        Renderer& renderer = frame.renderer;
        Scene& scene = frame.scene;
        auto& watch = static_cast<StopwatchFeature&>(renderer.AddFeature(std::make_unique<StopwatchFeature>()));
        BlurRenderFeature& blur = BlurRenderFeature::Install(renderer);
        renderer.AddFeature(std::make_unique<BlurEndFeature>(watch));
        blur.Volume().SetStrenght(state.range(0) ? 1.0f : 0.0f);
        {
            ActivationBatch batch(runtime);
            loamline_bench::AddMeadowTerrain(scene, 0.0f);
        }
        double time = 0.0, terrainSeconds = 0.0, blurSeconds = 0.0;
        renderer.Render(time);  // uploads
        for (auto _ : state) {
            renderer.Render(time);
            glFinish();
            time += 1.0 / 60.0;
            terrainSeconds += std::chrono::duration<double>(watch.opaqueEnd - watch.opaqueStart).count();
            blurSeconds += std::chrono::duration<double>(watch.blurEnd - watch.blurStart).count();
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["terrain_ms"] = terrainSeconds / n * 1000.0;
        state.counters["blur_ms"] = blurSeconds / n * 1000.0;
    }
}
BENCHMARK(BM_BlurAgainstTerrain)->Unit(benchmark::kMillisecond)->Iterations(30)->Arg(0)->Arg(1);

}  // namespace
