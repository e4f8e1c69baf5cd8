#pragma once

#include <cmath>

#include <memory>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace loamline_bench {

// What a render bench draws with: a hidden window without vsync, a runtime with a renderer at
// `renderScale` drawing into a 1280 x 720 target, and an empty scene. Check
// engine::Window::DisplayAvailable() first.
struct BenchFrame {
    explicit BenchFrame(float renderScale)
        : window(Settings()), renderer(Install(runtime, window, renderScale)),
          output("bench output", engine::TargetDescriptor{1280, 720, true, true, false}),
          scene(runtime.Scenes().CreateScene("Meadow")) {
        renderer.SetOutputTarget(&output);
    }

    engine::Window window;
    engine::Runtime runtime;
    engine::Renderer& renderer;
    engine::RenderTarget output;
    engine::Scene& scene;

private:
    static engine::WindowSettings Settings() {
        engine::WindowSettings ws;
        ws.hidden = true;
        ws.vsync = false;
        return ws;
    }
    static engine::Renderer& Install(engine::Runtime& runtime, engine::Window& window, float renderScale) {
        engine::Shader::SetVersionLine(window.GlslVersionLine());
        auto& renderer = runtime.AddService(std::make_unique<engine::Renderer>());
        renderer.SetRenderScale(renderScale);
        return renderer;
    }
};

// The render benches' meadow: a sun, a 240 m terrain of 129 x 129 gently waved samples with grass
// at `grassDensity` (0..1), and a camera 60 m back looking over it.
inline void AddMeadowTerrain(engine::Scene& scene, float grassDensity) {
    using namespace engine;
    scene.CreateObject("Sun").AddComponent<Light>().GetTransform().SetRotation(Euler(45, -30, 0));
    SceneObject& ground = scene.CreateObject("Terrain");
    ground.transform.SetPosition(Vec3(-120, 0, -120));
    auto& terrain = ground.AddComponent<TerrainRenderer>();
    TerrainRenderData t;
    t.size = Vec3(240, 20, 240);
    t.heightResolution = 129;
    t.heights.resize(129 * 129);
    for (int i = 0; i < 129 * 129; ++i) {
        t.heights[static_cast<size_t>(i)] = 0.3f + 0.1f * std::sin(static_cast<float>(i % 129) * 0.1f);
    }
    t.alphaResolution = 1;
    t.alphaMap = {255, 0, 0, 0};
    t.detailResolution = 64;
    t.detailDensity.assign(64 * 64, 1.0f);
    terrain.SetData(t);
    terrain.SetDetailObjectDensity(grassDensity);
    SceneObject& cam = scene.CreateObject("Camera");
    cam.transform.SetPosition(Vec3(0, 10, -60));
    cam.transform.SetRotation(Euler(8, 0, 0));
    cam.AddComponent<Camera>();
}

}  // namespace loamline_bench
