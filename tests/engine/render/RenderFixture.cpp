/*
 * Opens one hidden window for the suite and gives each test a fresh runtime, renderer, scene and
 * offscreen output. A test fills the scene, through BuildBasicScene and AddBox or by hand, then
 * renders and samples the pixels read back. _renderer, _scene and _camera are plain pointers into
 * what the runtime owns, so they dangle once it is destroyed. PixelAtWorld projects through
 * _camera, which must be set first.
 */
#include "tests/engine/render/RenderFixture.h"

#include <cmath>

#include "engine/core/Log.h"

namespace loamline_test {

using namespace engine;

std::unique_ptr<Window> RenderFixture::s_window;
std::string RenderFixture::s_skipReason;

void RenderFixture::SetUpTestSuite() {
    // The reason is never cleared, so after one failed attempt a later call gives up at once.
    if (s_window || !s_skipReason.empty()) return;
    std::string reason;
    if (!Window::DisplayAvailable(&reason)) {
        s_skipReason = reason;
        return;
    }
    try {
        WindowSettings ws;
        ws.hidden = true;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.vsync = false;
        s_window = std::make_unique<Window>(ws);
        Shader::SetVersionLine(s_window->GlslVersionLine());
    } catch (const std::exception& e) {
        s_skipReason = e.what();
    }
}

void RenderFixture::TearDownTestSuite() {
    s_window.reset();
}

void RenderFixture::SetUp() {
    // The skip returns from here and the test body does not run; TearDown still does, and
    // resetting empty pointers is harmless.
    if (!s_window) GTEST_SKIP() << "no GL window here: " << s_skipReason;
    s_window->MakeCurrent();
    Shader::SetVersionLine(s_window->GlslVersionLine());
    _runtime = std::make_unique<Runtime>();
    RendererSettings settings;
    settings.cloudCoverage = 2.0f;  // no clouds
    settings.fogDensity = 0.0f;
    settings.shadowMapSize = 1024;
    settings.shadowCascades = 1;  // the draw counts the cases expect are of one shadow pass
    _renderer = &_runtime->AddService(std::make_unique<Renderer>(settings));
    _output =
        std::make_unique<RenderTarget>("test output", TargetDescriptor{kWidth, kHeight, true, true, false});
    _renderer->SetOutputTarget(_output.get());
    _scene = &_runtime->Scenes().CreateScene("RenderTest");
    _runtime->Scenes().SetActiveScene(*_scene);
}

void RenderFixture::TearDown() {
    // The runtime owns the renderer, which was handed a raw pointer to _output, so the runtime
    // goes first.
    _runtime.reset();
    _output.reset();
}

void RenderFixture::BuildBasicScene() {
    ActivationBatch batch(*_runtime);
    SceneObject& sun = _scene->CreateObject("Sun");
    sun.transform.SetRotation(Euler(50.0f, 30.0f, 0.0f));
    sun.AddComponent<Light>();

    SceneObject& ground = _scene->CreateObject("Terrain");
    ground.transform.SetPosition(Vec3(-100.0f, 0.0f, -100.0f));
    auto& terrain = ground.AddComponent<TerrainRenderer>();
    terrain.drawGrass = false;
    terrain.SetData(TerrainRenderData::Flat(Vec3(200.0f, 10.0f, 200.0f)));

    SceneObject& cam = _scene->CreateObject("Camera");
    cam.transform.SetPosition(Vec3(0.0f, 2.0f, -10.0f));
    cam.transform.SetRotation(Euler(5.0f, 0.0f, 0.0f));
    _camera = &cam.AddComponent<Camera>();
}

SceneObject& RenderFixture::AddBox(const Vec3& position, const Color& color, float size, bool isStatic) {
    SceneObject& box = _scene->CreateObject("Box");
    box.transform.SetPosition(position);
    auto& mr = box.AddComponent<MeshRenderer>();
    mr.mesh = std::make_shared<Mesh>(MeshBuilder::Box(Vec3(size)));
    mr.material = _renderer->CreateMaterial("Lit", color);
    mr.isStatic = isStatic;
    return box;
}

Color RenderFixture::PixelAt(const Image& image, int x, int y) const {
    return image.Pixel(x, y);
}

Color RenderFixture::PixelAtWorld(const Image& image, const Vec3& world) const {
    Vec3 v = _camera->WorldToViewportPoint(world, static_cast<float>(kWidth) / static_cast<float>(kHeight));
    // A fraction of 0.5 gives column 80; 1.0 gives 160, which the clamp brings back to 159. A
    // point outside the view therefore reads an edge pixel.
    int x = std::clamp(static_cast<int>(v.x * kWidth), 0, kWidth - 1);
    int y = std::clamp(static_cast<int>(v.y * kHeight), 0, kHeight - 1);
    return image.Pixel(x, y);
}

Image RenderFixture::RenderFrame() {
    // SetUp does not attach the renderer to the runtime, so the frame is stepped and then drawn by
    // hand.
    _runtime->Frame(1.0 / 60.0);
    _renderer->Render(_runtime->GetTime().GameTime());
    return _renderer->ReadOutputPixels();
}

}  // namespace loamline_test
