/*
 * Draws small scenes with the fixture's renderer and judges the result by pixels, frame statistics
 * and GL state. Two helper features queue passes: one records the camera target at chosen points
 * of the frame, the other blurs it into pooled temporaries and publishes the result as a global
 * texture. The remaining tests cover batching, lines, texture settings, quality changes,
 * screenshots, shaders and clouds. Statistics and readbacks describe the latest frame, so a test
 * must render before it looks. Mip limit and anisotropy are static settings, so the tests that
 * change them put them back.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderFixture.h"

namespace loamline_test {

using namespace engine;

namespace {

// Records what the camera target looked like when the pass ran, at the top centre.
class ProbePass : public RenderPass {
public:
    // The pass doesn't own `order`; the vector belongs to the feature that also owns the pass.
    explicit ProbePass(int event, std::vector<int>* order) : _order(order) { renderPassEvent = event; }
    void Execute(RenderContext& context) override {
        _order->push_back(renderPassEvent);
        RenderTarget& t = context.CameraColorTarget();
        // Only the read binding changes, so the target bound for drawing stays as it was.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.Framebuffer());
        uint8_t px[4] = {};
        // GL counts rows from the bottom, so Height() - 2 is just below the top edge, where the
        // sky is expected.
        glReadPixels(t.Width() / 2, t.Height() - 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        top = Color{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1.0f};
        width = t.Width();
    }
    Color top{};
    int width = 0;

private:
    std::vector<int>* _order;
};

// Create builds the passes and AddRenderPasses queues those same objects, so a test can read what
// they recorded after the frame. `order` is never cleared and grows with each frame; a test that
// compares the whole list must render just once.
class ProbeFeature : public RendererFeature {
public:
    void Create() override {
        // Queued out of order on purpose: the renderer sorts by event.
        passes.push_back(std::make_unique<ProbePass>(400, &order));
        passes.push_back(std::make_unique<ProbePass>(300, &order));
        passes.push_back(std::make_unique<ProbePass>(1000, &order));
    }
    void AddRenderPasses(Renderer& renderer, RenderContext&) override {
        for (auto& p : passes) renderer.EnqueuePass(*p);
    }
    std::vector<std::unique_ptr<ProbePass>> passes;
    std::vector<int> order;
};

// Copies the camera target through the blur material twice by way of two temporaries, as the
// menu's background blur does, then writes a flat colour back so the effect is visible.
class TintPass : public RenderPass {
public:
    explicit TintPass(std::shared_ptr<Material> blur) : _blur(std::move(blur)) {
        renderPassEvent = static_cast<int>(RenderPassEvent::AfterRenderingSkybox);
    }
    void Execute(RenderContext& context) override {
        const TargetDescriptor& d = context.CameraTargetDescriptor();
        // The second blit reads `a` while it writes `b`. If both names gave the same target, a
        // texture would be sampled while being drawn to, which GL leaves undefined.
        RenderTarget& a = context.GetTemporaryTarget("tempBlurRt1", d.width, d.height);
        RenderTarget& b = context.GetTemporaryTarget("tempBlurRt2", d.width, d.height);
        context.Globals().SetFloat("_blurOffset", 0.5f);
        context.Blit(*context.CameraColorTarget().ColorTexture(), a, _blur.get());
        // Changed between the blits, so the first runs with 0.5 and the second with 1.5.
        context.Globals().SetFloat("_blurOffset", 1.5f);
        context.Blit(*a.ColorTexture(), b, _blur.get());
        // The camera target is only read here; the result is passed on through this global.
        context.Globals().SetTexture("_BlurTexture", b.ColorTexture());
        distinctTargets = &a != &b;
    }
    bool distinctTargets = false;

private:
    std::shared_ptr<Material> _blur;
};

// Holds its pass by value and builds it in the constructor, so Create has nothing left to do.
class TintFeature : public RendererFeature {
public:
    explicit TintFeature(std::shared_ptr<Material> blur) : pass(std::move(blur)) {}
    void Create() override {}
    void AddRenderPasses(Renderer& renderer, RenderContext&) override { renderer.EnqueuePass(pass); }
    TintPass pass;
};

bool IsSky(const Color& c) {
    return c.b > 0.45f && c.b > c.r + 0.1f;
}

// Mean absolute difference per channel between two frames, in 0..255 steps.
double MeanChange(const Image& a, const Image& b) {
    double diff = 0.0;
    // Both images must have the same size, since the index runs over the bytes of `a`. Alpha
    // counts too: a pixel whose three colours each move by 4 while alpha stays adds up to 12 / 4 =
    // 3.
    for (size_t i = 0; i < a.rgba.size(); ++i) diff += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return diff / static_cast<double>(a.rgba.size());
}

}  // namespace

TEST_F(RenderFixture, PassesRunInEventOrderBetweenTheStages) {
    BuildBasicScene();
    // A colour the sky never has, so pixels the sky hasn't covered yet stand out.
    _camera->backgroundColor = Color{1.0f, 0.0f, 1.0f, 1.0f};
    auto& feature = static_cast<ProbeFeature&>(_renderer->AddFeature(std::make_unique<ProbeFeature>()));
    RenderFrame();
    ASSERT_EQ(feature.order, (std::vector<int>{300, 400, 1000}));
    // At 300 the sky is not drawn yet (magenta background); at 400 it is.
    ProbePass& afterOpaques = *feature.passes[1];
    // The indices follow the order in Create, not the order of running: passes[0] is event 400 and
    // passes[1] is event 300.
    ProbePass& afterSky = *feature.passes[0];
    EXPECT_GT(afterOpaques.top.r, 0.9f);
    EXPECT_GT(afterOpaques.top.b, 0.9f);
    EXPECT_TRUE(IsSky(afterSky.top));
    EXPECT_EQ(_renderer->LastFrameStats().passesExecuted, 3);
}

TEST_F(RenderFixture, BlitThroughABlurMaterialPublishesAGlobalTexture) {
    BuildBasicScene();
    auto blur = _renderer->CreateMaterial("Blur");
    blur->SetFloat("_strength", 1.0f);
    auto& feature = static_cast<TintFeature&>(_renderer->AddFeature(std::make_unique<TintFeature>(blur)));
    Image img = RenderFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(feature.pass.distinctTargets);
    auto published = _renderer->Globals().GetTexture("_BlurTexture");
    ASSERT_TRUE(published);
    EXPECT_EQ(published->Width(), kWidth);
    // The pass read the target without disturbing the frame: the sky is still there.
    EXPECT_TRUE(IsSky(img.Pixel(kWidth / 2, kHeight - 2)));
    // A second frame reuses the pooled temporaries.
    RenderFrame();
    // Compares addresses: it must be the very same texture object, not just one of equal size.
    EXPECT_EQ(_renderer->Globals().GetTexture("_BlurTexture").get(), published.get());
}

TEST_F(RenderFixture, RenderScaleShrinksTheCameraTargetButFillsTheOutput) {
    BuildBasicScene();
    AddBox(Vec3(0.0f, 1.0f, 5.0f), Color{0.8f, 0.1f, 0.1f, 1.0f});
    auto& feature = static_cast<ProbeFeature&>(_renderer->AddFeature(std::make_unique<ProbeFeature>()));
    _renderer->SetRenderScale(0.5f);
    Image img = RenderFrame();
    // The probe saw the camera target at half width, while the image read back keeps the full
    // output width.
    EXPECT_EQ(feature.passes[0]->width, kWidth / 2);
    EXPECT_EQ(img.width, kWidth);
    Color box = PixelAtWorld(img, Vec3(0.0f, 1.0f, 4.0f));
    // A ratio, because lighting changes brightness: the material's red is 8 times its green, and 2
    // times is enough to recognise it.
    EXPECT_GT(box.r, 2.0f * box.g);
    EXPECT_TRUE(IsSky(img.Pixel(kWidth / 2, kHeight - 2)));
}

TEST_F(RenderFixture, StaticBoxesShareOneDrawAndInstancesShareAnother) {
    BuildBasicScene();
    auto material = _renderer->CreateMaterial("Lit", Color{0.2f, 0.2f, 0.9f, 1.0f});
    auto mesh = std::make_shared<Mesh>(MeshBuilder::Box(Vec3(1.0f)));
    {
        ActivationBatch batch(*_runtime);
        for (int i = 0; i < 10; ++i) {
            SceneObject& o = _scene->CreateObject("StaticBox");
            o.transform.SetPosition(Vec3(static_cast<float>(i) - 5.0f, 0.5f, 8.0f));
            auto& mr = o.AddComponent<MeshRenderer>();
            mr.mesh = mesh;
            mr.material = material;
            mr.isStatic = true;
        }
    }
    RenderFrame();
    // The baseline with the ten boxes in place, so the later count shows only what the trees add.
    int withTen = _renderer->LastFrameStats().drawCalls;
    EXPECT_EQ(_renderer->StaticBatchCount(), 1u);

    SceneObject& trees = _scene->CreateObject("Trees");
    auto& inst = trees.AddComponent<InstancedRenderer>();
    inst.mesh = std::make_shared<Mesh>(
        MeshBuilder::Conifer(6.0f, 1.5f, {0.4f, 0.3f, 0.2f, 1}, {0.1f, 0.4f, 0.1f, 1}));
    inst.material = _renderer->CreateMaterial("Lit");
    for (int i = 0; i < 100; ++i) {
        // A 10 by 10 grid, 6 apart: instance 37 is column 7, row 3, so x = 7 * 6 - 30 = 12 and z =
        // 30 + 3 * 6 = 48.
        inst.AddInstance(glm::translate(Mat4(1.0f), Vec3(static_cast<float>(i % 10) * 6.0f - 30.0f, 0.0f,
                                                         30.0f + static_cast<float>(i / 10) * 6.0f)));
    }
    Image img = RenderFrame();
    Screenshot::WritePng("render_instances.png", img);
    const FrameStats& stats = _renderer->LastFrameStats();
    // One more draw for the trees in the camera, one more in the shadow map.
    EXPECT_EQ(stats.drawCalls, withTen + 2);
    // The 100 trees are counted in both draws, camera and shadow map.
    EXPECT_EQ(stats.instances, 200);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderFixture, AWideLineIsDrawnWhereItsPointsProject) {
    BuildBasicScene();
    SceneObject& o = _scene->CreateObject("Tape");
    auto& line = o.AddComponent<LineRenderer>();
    line.SetPositions({Vec3(-3.0f, 2.5f, 5.0f), Vec3(0.0f, 2.5f, 5.0f), Vec3(3.0f, 2.5f, 5.0f)});
    line.startWidth = line.endWidth = 0.5f;
    line.startColor = line.endColor = Color{1.0f, 0.9f, 0.0f, 1.0f};
    Image img = RenderFrame();
    // x = 1 lies between the second and third points, so this tests the drawn span and not just a
    // point that was given.
    Color on = PixelAtWorld(img, Vec3(1.0f, 2.5f, 5.0f));
    EXPECT_GT(on.r, 0.9f);
    EXPECT_GT(on.g, 0.8f);
    EXPECT_LT(on.b, 0.2f);
    // 1.5 above a line that is 0.5 wide, so well clear of it.
    Color off = PixelAtWorld(img, Vec3(1.0f, 4.0f, 5.0f));
    EXPECT_LT(off.g, 0.8f);
}

TEST_F(RenderFixture, TheMipLimitMovesTheBaseLevelOfEveryMippedTexture) {
    Image px = ProceduralTextures::Ground(GroundLayer::Dirt, 64);
    auto tex = ProceduralTextures::Upload("dirt", px);
    auto query = [&] {
        // GL never reports a negative base level, so a query that fails can't pass for level 0.
        GLint base = -1;
        glBindTexture(GL_TEXTURE_2D, tex->Id());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
        return base;
    };
    // The texture was uploaded before this call, so the limit has to reach textures that already
    // exist.
    Renderer::SetTextureMipLimit(2);
    EXPECT_EQ(query(), 2);
    Renderer::SetTextureMipLimit(0);
    EXPECT_EQ(query(), 0);
    // Past the end of the chain, the limit stops at the last level: a full chain for 64 texels has
    // 7 levels, so the base would be 6.
    Renderer::SetTextureMipLimit(20);
    EXPECT_EQ(query(), tex->MipLevels() - 1);
    Renderer::SetTextureMipLimit(0);
}

TEST_F(RenderFixture, AnisotropyIsOffOnASoftwareRasteriserAndSetForEveryTexture) {
    if (Renderer::IsSoftwareRenderer()) {
        EXPECT_FLOAT_EQ(Texture::GlobalAnisotropy(), 1.0f);
    }
    // Without the extension the query below would be a GL error.
    if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        GTEST_SKIP() << "no anisotropic filtering";
    auto tex = ProceduralTextures::Upload("rock", ProceduralTextures::Ground(GroundLayer::Rock, 32));
    float before = Texture::GlobalAnisotropy();
    Texture::SetGlobalAnisotropy(4.0f);
    GLfloat value = 0.0f;
    glBindTexture(GL_TEXTURE_2D, tex->Id());
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
    EXPECT_FLOAT_EQ(value, 4.0f);
    // The setting is static and would otherwise carry over into later tests.
    Texture::SetGlobalAnisotropy(before);
}

TEST_F(RenderFixture, AQualityChangeRebuildsTheShadersInPlaceAndChangingBackGivesTheSameFrame) {
    BuildBasicScene();
    SceneObject& box = AddBox(Vec3(0.0f, 1.0f, 5.0f), Color{0.8f, 0.1f, 0.1f, 1.0f});
    // Kept as a bare pointer just to compare identity and to read the program behind it; the
    // material holds the shader.
    const Shader* shader = box.GetComponent<MeshRenderer>()->material->GetShader().get();
    // A copy, not a reference: ApplyQuality changes the renderer's settings, and the old ones are
    // needed to change back.
    const RendererSettings before = _renderer->Settings();
    // Both must be on at the start, or going to Low would change nothing that the checks below
    // look for.
    ASSERT_TRUE(before.softShadows && before.trilinear);
    Image first = RenderFrame();
    const unsigned program = shader->Program();

    _renderer->ApplyQuality(QualitySettings(RenderQuality::Low));
    Image low = RenderFrame();
    // The material kept its shader object; the program behind it is the low one.
    EXPECT_EQ(box.GetComponent<MeshRenderer>()->material->GetShader().get(), shader);
    EXPECT_NE(shader->Program(), program);
    EXPECT_FALSE(Texture::GlobalMipBlend());
    Color red = PixelAtWorld(low, Vec3(0.0f, 1.0f, 4.0f));
    EXPECT_GT(red.r, 2.0f * red.g);

    _renderer->ApplyQuality(before);
    Image again = RenderFrame();
    EXPECT_TRUE(Texture::GlobalMipBlend());
    // Has to hold before the loop, which indexes both images by the size of the first.
    ASSERT_EQ(again.rgba.size(), first.rgba.size());
    int worst = 0;
    for (size_t i = 0; i < first.rgba.size(); ++i) worst = std::max(worst, std::abs(first.rgba[i] - again.rgba[i]));
    // One step out of 255 is allowed for rounding, and the limit applies to the worst channel, not
    // to the average.
    EXPECT_LE(worst, 1);
}

TEST_F(RenderFixture, ScreenshotIsAPngOfTheOutput) {
    BuildBasicScene();
    RenderFrame();
    ASSERT_TRUE(_renderer->SaveScreenshot("render_screenshot.png"));
    std::ifstream in("render_screenshot.png", std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG begins with a non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // A folder that doesn't exist makes the save return false; it isn't created and nothing is
    // thrown.
    EXPECT_FALSE(_renderer->SaveScreenshot("no-such-folder/x.png"));
}

TEST_F(RenderFixture, EveryBuiltinShaderCompilesWithItsVariants) {
    for (const BuiltinShader& s : BuiltinShaders::All()) {
        EXPECT_NO_THROW(_renderer->GetShader(s.name)) << s.name;
    }
    EXPECT_NO_THROW(_renderer->GetShader("Lit", {"INSTANCED"}));
    EXPECT_NO_THROW(_renderer->GetShader("ShadowCaster", {"INSTANCED"}));
    // An unknown name throws instead of giving back an empty shader.
    EXPECT_THROW(_renderer->GetShader("NoSuchShader"), NotFoundError);
}

TEST_F(RenderFixture, CloudsDriftWithTheFlowDirectionAndStandStillWithoutOne) {
    BuildBasicScene();
    _renderer->Settings().cloudCoverage = 0.4f;
    _camera->GetTransform().SetRotation(Euler(-60.0f, 0.0f, 0.0f));  // looking up at the clouds
    // Renders the same scene at 0 and 120 seconds with one flow. Only the time differs, so any
    // change in the picture is drift. The first image must be read before the second render
    // replaces it.
    auto skyChange = [&](const Vec4& flow) {
        _renderer->SkyMaterial()->SetVector("_Flow_Direction", flow);
        _renderer->Render(0.0);
        Image a = _renderer->ReadOutputPixels();
        _renderer->Render(120.0);
        return MeanChange(a, _renderer->ReadOutputPixels());
    };
    EXPECT_GT(skyChange(Vec4(1, 0, 0, 0)), 1.0);
    EXPECT_LT(skyChange(Vec4(0, 0, 0, 0)), 0.01);
}

TEST_F(RenderFixture, CloudShadowsDriftTheWayTheSunsCookieSays) {
    BuildBasicScene();
    _renderer->Settings().cloudCoverage = 0.4f;
    _renderer->Settings().cloudShadowStrength = 0.8f;
    _renderer->Settings().cloudTileSize = 300.0f;  // small clouds, so a patch of ground sees several
    _renderer->SkyMaterial()->SetVector("_Flow_Direction", Vec4(1, 0, 0, 0));
    _camera->GetTransform().SetRotation(Euler(60.0f, 0.0f, 0.0f));  // looking down at the ground
    auto* sun = _runtime->Scenes().FindByName("Sun")->GetComponent<Light>();
    // The lambda below uses the cookie material without checking it, so the test has to stop here
    // if there is none.
    ASSERT_TRUE(sun->cookieMaterial);
    auto groundChange = [&](const Vec4& direction) {
        sun->cookieMaterial->SetVector("_Direction", direction);
        _renderer->Render(0.0);
        Image a = _renderer->ReadOutputPixels();
        _renderer->Render(30.0);
        return MeanChange(a, _renderer->ReadOutputPixels());
    };
    // The sky material still has a flow of (1, 0, 0, 0) here, so a still ground shows that the
    // shadows take their drift from the cookie's direction and not from the sky's.
    EXPECT_LT(groundChange(Vec4(0, 0, 0, 0)), 0.01);
    EXPECT_GT(groundChange(Vec4(0, 0, -1, 0)), 0.5);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace loamline_test
