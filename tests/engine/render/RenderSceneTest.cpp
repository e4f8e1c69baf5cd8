/*
 * Checks what the renderer puts on screen by reading pixels back and sorting them into sky, grass
 * or red with loose colour tests. World points are projected through the scene's camera to find
 * the pixel to look at, so a wrong transform or projection shows up as a wrong colour. The tests
 * also cover drawing through the runtime's own frame, attaching to a scene that already exists,
 * decal blending, and culling as seen in draw counts.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

namespace loamline_test {

using namespace engine;

namespace {

bool IsSky(const Color& c) {
    return c.b > 0.45f && c.b > c.r + 0.1f;
}
bool IsGrassGround(const Color& c) {
    return c.g > c.b + 0.03f && c.g > 0.08f;
}
// The ratios let a dimly lit box pass: (0.4, 0.05, 0.05) is red, while a bright grey of (0.9, 0.9,
// 0.9) is not.
bool IsRed(const Color& c) {
    return c.r > 0.3f && c.r > 2.0f * c.g && c.r > 2.0f * c.b;
}

}  // namespace

TEST_F(RenderFixture, SkyAboveTerrainBelowAndTheBoxWhereTheProjectionPutsIt) {
    BuildBasicScene();
    AddBox(Vec3(0.0f, 1.0f, 5.0f), Color{0.8f, 0.1f, 0.1f, 1.0f});
    Image img = RenderFrame();
    Screenshot::WritePng("render_basic_scene.png", img);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Row 0 is the bottom of the image, so kHeight - 2 is near the top.
    Color top = PixelAt(img, kWidth / 2, kHeight - 2);
    Color bottom = PixelAt(img, kWidth / 2, 1);
    Color box =
        PixelAtWorld(img, Vec3(0.0f, 1.0f, 5.0f) + Vec3(0.0f, 0.0f, -1.0f));  // the front face's centre
    EXPECT_TRUE(IsSky(top)) << top.r << " " << top.g << " " << top.b;
    EXPECT_TRUE(IsGrassGround(bottom)) << bottom.r << " " << bottom.g << " " << bottom.b;
    EXPECT_TRUE(IsRed(box)) << box.r << " " << box.g << " " << box.b;
    // Beside the box at the same height is sky or ground, not red.
    Color beside = PixelAtWorld(img, Vec3(4.0f, 1.0f, 4.0f));
    EXPECT_FALSE(IsRed(beside));
}

TEST_F(RenderFixture, AttachedToTheRuntimeItDrawsEveryFrameAndSeesMovedObjects) {
    BuildBasicScene();
    SceneObject& box = AddBox(Vec3(-3.0f, 1.0f, 5.0f), Color{0.8f, 0.1f, 0.1f, 1.0f});
    _renderer->Attach(*_runtime);
    // Once attached, the runtime's frame draws too; calling RenderFrame here would draw a second
    // time.
    _runtime->Frame(1.0 / 60.0);
    Image before = _renderer->ReadOutputPixels();
    // The box is 2 m wide and centred at z = 5, so z = 4 is the face turned to the camera.
    EXPECT_TRUE(IsRed(PixelAtWorld(before, Vec3(-3.0f, 1.0f, 4.0f))));
    EXPECT_GT(_renderer->LastFrameStats().drawCalls, 0);
    box.transform.SetPosition(Vec3(3.0f, 1.0f, 5.0f));
    _runtime->Frame(1.0 / 60.0);
    Image after = _renderer->ReadOutputPixels();
    // The old place must have lost its red as well, which a stale transform or an uncleared output
    // would fail.
    EXPECT_FALSE(IsRed(PixelAtWorld(after, Vec3(-3.0f, 1.0f, 4.0f))));
    EXPECT_TRUE(IsRed(PixelAtWorld(after, Vec3(3.0f, 1.0f, 4.0f))));
}

TEST_F(RenderFixture, AttachingLateFindsTheComponentsAlreadyInTheScene) {
    // Build the scene on a runtime with no renderer, then bring one in.
    _renderer = nullptr;
    // This destroys the runtime from SetUp together with its renderer, so _renderer and _scene
    // must not be used until they are set again. _output belongs to the fixture and is reused
    // below.
    _runtime = std::make_unique<Runtime>();
    _scene = &_runtime->Scenes().CreateScene("Late");
    _runtime->Scenes().SetActiveScene(*_scene);
    {
        ActivationBatch batch(*_runtime);
        _scene->CreateObject("Sun").AddComponent<Light>();
        SceneObject& cam = _scene->CreateObject("Camera");
        cam.transform.SetPosition(Vec3(0.0f, 1.0f, -5.0f));
        _camera = &cam.AddComponent<Camera>();
        SceneObject& box = _scene->CreateObject("Box");
        box.transform.SetPosition(Vec3(0.0f, 1.0f, 0.0f));
        auto& mr = box.AddComponent<MeshRenderer>();
        mr.mesh = std::make_shared<Mesh>(MeshBuilder::Box(Vec3(2.0f)));
        const BuiltinShader* lit = BuiltinShaders::Find("Lit");
        // There is no renderer yet to call CreateMaterial on, so the material is put together from
        // the built-in shader source.
        mr.material = std::make_shared<Material>(std::make_shared<Shader>("Lit", lit->vertex, lit->fragment));
        mr.material->SetColor("_Color", Color{0.8f, 0.1f, 0.1f, 1.0f});
    }
    RendererSettings settings;
    settings.cloudCoverage = 2.0f;
    _renderer = &_runtime->AddService(std::make_unique<Renderer>(settings));
    _renderer->SetOutputTarget(_output.get());
    _renderer->Attach(*_runtime);
    _runtime->Frame(1.0 / 60.0);
    Image img = _renderer->ReadOutputPixels();
    EXPECT_EQ(_renderer->MainCamera(), _camera);
    EXPECT_TRUE(IsRed(PixelAtWorld(img, Vec3(0.0f, 1.0f, -1.0f))));
}

TEST_F(RenderFixture, DecalTracksDarkenTheGroundUnderThem) {
    BuildBasicScene();
    SceneObject& decal = _scene->CreateObject("Tracks");
    // Raised 1 cm so that the decal does not tie with the ground in the depth test.
    decal.transform.SetPosition(Vec3(0.0f, 0.01f, 2.0f));
    auto& mr = decal.AddComponent<MeshRenderer>();
    mr.mesh = std::make_shared<Mesh>(MeshBuilder::Plane(Vec2(3.0f, 6.0f)));
    mr.material = _renderer->CreateMaterial("Decal");
    mr.material->SetColor("_Tracks_Color", Color{0.2588235f, 0.2431372f, 0.2431372f, 1.0f});
    mr.material->SetVector("_Tiling", Vec4(3.0f, 1.75f, 0.0f, 0.0f));
    mr.material->SetFloat("_Tracks_Falloff", 2.0f);
    mr.material->SetFloat("_Decal_Falloff", 1.0f);
    // Blending needs the ground's colour already in the target, hence the transparent queue.
    mr.material->queue = RenderQueue::Transparent;
    mr.material->blend = BlendMode::Alpha;
    mr.material->depthWrite = false;
    mr.castShadows = false;
    Image img = RenderFrame();
    Screenshot::WritePng("render_decal.png", img);
    Color onTread = PixelAtWorld(img, Vec3(0.0f, 0.0f, 2.0f));
    Color beside = PixelAtWorld(img, Vec3(3.0f, 0.0f, 2.0f));
    // Comparing with bare ground in the same image keeps the check independent of the light: if
    // the grass has a green of 0.5, the track must be under 0.4.
    EXPECT_LT(onTread.g, beside.g * 0.8f);
    EXPECT_LT(std::abs(onTread.r - onTread.g), 0.08f);  // greyish brown, not grass green
}

TEST_F(RenderFixture, ObjectsBehindTheCameraAreCulled) {
    BuildBasicScene();
    AddBox(Vec3(0.0f, 1.0f, 5.0f), Color{0.8f, 0.1f, 0.1f, 1.0f});
    RenderFrame();
    // A baseline from the same scene, so the checks below count added draws and do not depend on
    // how many the scene itself takes. AddBox leaves these boxes non-static by default.
    int withBoxInView = _renderer->LastFrameStats().drawCalls;
    AddBox(Vec3(0.0f, 1.0f, -40.0f), Color{0.8f, 0.1f, 0.1f, 1.0f});
    RenderFrame();
    // The box behind adds its shadow-map draw only (it is inside the shadowed region)...
    EXPECT_EQ(_renderer->LastFrameStats().drawCalls, withBoxInView + 1);
    // ...and one far outside the shadowed region adds nothing at all.
    AddBox(Vec3(0.0f, 1.0f, -400.0f), Color{0.8f, 0.1f, 0.1f, 1.0f});
    RenderFrame();
    // Still one more than the baseline: that is the shadow draw of the box at z = -40, which stays
    // in the scene.
    EXPECT_EQ(_renderer->LastFrameStats().drawCalls, withBoxInView + 1);
}

}  // namespace loamline_test
