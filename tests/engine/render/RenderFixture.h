#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Runtime.h"

namespace loamline_test {

// A hidden window (for its GL context), a runtime with a renderer, and an offscreen output.
// Every test skips when no display can be opened here; CI runs the suite under a virtual X server.
class RenderFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A flat green terrain 200 m square centred under the origin, a sun, and a camera 2 m up at
    // z = -10 looking along +z, tilted down by 5 degrees. Clouds and fog are off so colours are plain.
    void BuildBasicScene();
    engine::SceneObject& AddBox(const engine::Vec3& position, const engine::Color& color, float size = 2.0f,
                                bool isStatic = false);
    engine::Color PixelAt(const engine::Image& image, int x, int y) const;
    // The output pixel where a world point lands.
    engine::Color PixelAtWorld(const engine::Image& image, const engine::Vec3& world) const;
    engine::Image RenderFrame();

    static std::unique_ptr<engine::Window> s_window;
    static std::string s_skipReason;

    std::unique_ptr<engine::Runtime> _runtime;
    engine::Renderer* _renderer = nullptr;
    std::unique_ptr<engine::RenderTarget> _output;
    engine::Scene* _scene = nullptr;
    engine::Camera* _camera = nullptr;
};

}  // namespace loamline_test
