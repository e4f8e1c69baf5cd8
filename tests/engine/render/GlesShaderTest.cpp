#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "engine/platform/Window.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TerrainRenderer.h"

namespace loamline_test {

using namespace engine;

// The phone's path on the desktop: every built-in shader compiles and links as GLSL ES 3.00 on an
// OpenGL ES 3.0 context. Skips where no display or no ES context is available.
TEST(GlesShaders, EveryBuiltinShaderCompilesAsEs300) {
    std::string reason;
    if (!Window::DisplayAvailable(&reason)) GTEST_SKIP() << reason;
    WindowSettings ws;
    ws.hidden = true;
    ws.width = 64;
    ws.height = 64;
    ws.glesContext = true;
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(ws);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no OpenGL ES 3.0 context: " << e.what();
    }
    Shader::SetVersionLine(window->GlslVersionLine());
    ASSERT_TRUE(Shader::IsGles());
    std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(version.find("OpenGL ES 3"), std::string::npos) << version;
    for (const BuiltinShader& s : BuiltinShaders::All()) {
        EXPECT_NO_THROW(Shader(s.name, s.vertex, s.fragment)) << s.name;
    }
    for (const char* name : {"Lit", "ShadowCaster"}) {
        const BuiltinShader* s = BuiltinShaders::Find(name);
        EXPECT_NO_THROW(Shader(s->name, s->vertex, s->fragment, {"INSTANCED"})) << name;
        EXPECT_NO_THROW(Shader(s->name, s->vertex, s->fragment, {"SKINNED"})) << name << " skinned";
    }
    // The low quality's single shadow tap, in a shader of each kind that reads the shadow map.
    for (const char* name : {"Lit", "Terrain", "Grass"}) {
        const BuiltinShader* s = BuiltinShaders::Find(name);
        EXPECT_NO_THROW(Shader(s->name, s->vertex, s->fragment, {"SHADOW_SINGLE_TAP"})) << name;
    }

    // And the renderer draws a frame on it: sky above, ground below.
    {
        Runtime runtime;
        RendererSettings settings;
        settings.cloudCoverage = 2.0f;
        auto& renderer = runtime.AddService(std::make_unique<Renderer>(settings));
        RenderTarget output("es output", TargetDescriptor{64, 64, true, true, false});
        renderer.SetOutputTarget(&output);
        Scene& scene = runtime.Scenes().CreateScene("Es");
        {
            ActivationBatch batch(runtime);
            scene.CreateObject("Sun").AddComponent<Light>().GetTransform().SetRotation(Euler(50, 30, 0));
            SceneObject& ground = scene.CreateObject("Terrain");
            ground.transform.SetPosition(Vec3(-100, 0, -100));
            auto& t = ground.AddComponent<TerrainRenderer>();
            t.SetData(TerrainRenderData::Flat(Vec3(200, 10, 200)));
            SceneObject& cam = scene.CreateObject("Camera");
            cam.transform.SetPosition(Vec3(0, 2, 0));
            cam.AddComponent<Camera>();
        }
        renderer.Render(0.0);
        Image img = renderer.ReadOutputPixels();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Color top = img.Pixel(32, 62), bottom = img.Pixel(32, 1);
        EXPECT_GT(top.b, top.r + 0.1f);
        EXPECT_GT(bottom.g, bottom.b);
    }
    Shader::SetVersionLine("#version 330 core");
}

}  // namespace loamline_test
