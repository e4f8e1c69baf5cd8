#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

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
    WindowSettings ws;
    ws.hidden = true;
    ws.vsync = false;
    Window window(ws);
    Shader::SetVersionLine(window.GlslVersionLine());
    {
        Runtime runtime;
        auto& renderer = runtime.AddService(std::make_unique<Renderer>());
        renderer.SetRenderScale(0.65f);
        RenderTarget output("bench output", TargetDescriptor{1280, 720, true, true, false});
        renderer.SetOutputTarget(&output);
        Scene& scene = runtime.Scenes().CreateScene("Meadow");
        {
            ActivationBatch batch(runtime);
            scene.CreateObject("Sun").AddComponent<Light>().GetTransform().SetRotation(Euler(45, -30, 0));
            SceneObject& ground = scene.CreateObject("Terrain");
            ground.transform.SetPosition(Vec3(-120, 0, -120));
            auto& terrain = ground.AddComponent<TerrainRenderer>();
            TerrainRenderData t;
            t.size = Vec3(240, 20, 240);
            t.heightResolution = 129;
            t.heights.resize(129 * 129);
            for (int i = 0; i < 129 * 129; ++i)
                t.heights[static_cast<size_t>(i)] =
                    0.3f + 0.1f * std::sin(static_cast<float>(i % 129) * 0.1f);
            t.alphaResolution = 1;
            t.alphaMap = {255, 0, 0, 0};
            t.detailResolution = 64;
            t.detailDensity.assign(64 * 64, 1.0f);
            terrain.SetData(t);
            terrain.SetDetailObjectDensity(static_cast<float>(state.range(0)) / 100.0f);
            auto& trees = scene.CreateObject("Forest").AddComponent<InstancedRenderer>();
            trees.mesh = std::make_shared<Mesh>(
                MeshBuilder::Conifer(9, 2.2f, {0.35f, 0.25f, 0.16f, 1}, {0.12f, 0.3f, 0.12f, 1}));
            trees.material = renderer.CreateMaterial("Lit");
            for (int i = 0; i < 400; ++i) {
                float x = std::fmod(static_cast<float>(i) * 37.3f, 220.0f) - 110.0f;
                float z = std::fmod(static_cast<float>(i) * 53.7f, 220.0f) - 110.0f;
                trees.AddInstance(glm::translate(Mat4(1.0f), Vec3(x, 6.0f, z)));
            }
            SceneObject& cam = scene.CreateObject("Camera");
            cam.transform.SetPosition(Vec3(0, 10, -60));
            cam.transform.SetRotation(Euler(8, 0, 0));
            cam.AddComponent<Camera>();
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
