#pragma once

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace loamline_bench {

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
