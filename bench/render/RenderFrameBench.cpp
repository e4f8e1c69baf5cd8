#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "MeadowTerrain.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Runtime.h"

#include <epoxy/gl.h>

namespace {

using namespace engine;

// A whole frame of a meadow with a forest, at 1280 x 720 and the default render scale 0.65, on
// whatever GL the display offers (the software rasteriser under a virtual X server). Skips when
// there is no display. Reports the frame's draw calls and triangles next to the time.
void BM_MeadowFrame(benchmark::State& state) {
    if (!Window::DisplayAvailable()) {
        state.SkipWithError("no display");
        return;
    }
    {
        loamline_bench::BenchFrame frame(0.65f);
        Runtime& runtime = frame.runtime;
        Renderer& renderer = frame.renderer;
        Scene& scene = frame.scene;
        {
            ActivationBatch batch(runtime);
            loamline_bench::AddMeadowTerrain(scene, static_cast<float>(state.range(0)) / 100.0f);
            auto& trees = scene.CreateObject("Forest").AddComponent<InstancedRenderer>();
            trees.mesh = std::make_shared<Mesh>(
                MeshBuilder::Conifer(9, 2.2f, {0.35f, 0.25f, 0.16f, 1}, {0.12f, 0.3f, 0.12f, 1}));
            trees.material = renderer.CreateMaterial("Lit");
            for (int i = 0; i < 400; ++i) {
                float x = std::fmod(static_cast<float>(i) * 37.3f, 220.0f) - 110.0f;
                float z = std::fmod(static_cast<float>(i) * 53.7f, 220.0f) - 110.0f;
                trees.AddInstance(glm::translate(Mat4(1.0f), Vec3(x, 6.0f, z)));
            }
        }
        double time = 0.0;
        for (auto _ : state) {
            renderer.Render(time);
            glFinish();
            time += 1.0 / 60.0;
        }
        state.counters["draws"] = renderer.LastFrameStats().drawCalls;
        state.counters["triangles"] = renderer.LastFrameStats().triangles;
    }
}
// Argument: grass density in percent (the grass-density setting).
BENCHMARK(BM_MeadowFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->Arg(0)->Arg(50)->Arg(100);

}  // namespace
