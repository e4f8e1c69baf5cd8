#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/BlurPass.h"
#include "engine/render/RenderContext.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderFixture.h"

namespace loamline_test {

using namespace engine;

namespace {

// Shows the published blur over the whole frame, as a menu's background does.
class ShowBlurPass : public RenderPass {
public:
    ShowBlurPass() { renderPassEvent = static_cast<int>(RenderPassEvent::AfterRendering); }
    void Execute(RenderContext& context) override {
        if (auto blurred = context.Globals().GetTexture(BlurPass::kTargetName)) {
            context.Blit(*blurred, context.CameraColorTarget());
        }
    }
};

class ShowBlurFeature : public RendererFeature {
public:
    void Create() override {}
    void AddRenderPasses(Renderer& renderer, RenderContext&) override { renderer.EnqueuePass(pass); }
    ShowBlurPass pass;
};

// Mean brightness and the mean step between horizontal neighbours: a blur keeps the first and
// shrinks the second.
struct Sharpness {
    double mean = 0.0;
    double step = 0.0;
};

Sharpness Measure(const Image& image) {
    Sharpness s;
    double count = 0.0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x + 1 < image.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * image.width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                s.mean += image.rgba[i + c];
                s.step += std::abs(int(image.rgba[i + c]) - int(image.rgba[i + 4 + c]));
            }
            count += 3.0;
        }
    }
    s.mean /= count;
    s.step /= count;
    return s;
}

}  // namespace

TEST_F(RenderFixture, BlurPassSoftensTheFrameAndIdlesAtZeroStrength) {
    BuildBasicScene();
    // Sharp edges to blur: boxes of strong colours across the view.
    AddBox(Vec3(-2.5f, 1.0f, 2.0f), Color{0.9f, 0.1f, 0.1f, 1.0f}, 1.5f);
    AddBox(Vec3(0.0f, 1.0f, 2.0f), Color{0.1f, 0.9f, 0.1f, 1.0f}, 1.5f);
    AddBox(Vec3(2.5f, 1.0f, 2.0f), Color{0.1f, 0.1f, 0.9f, 1.0f}, 1.5f);
    const Sharpness sharp = Measure(RenderFrame());

    EXPECT_EQ(BlurRenderFeature::VolumeOf(*_runtime), nullptr);
    BlurRenderFeature& blur = BlurRenderFeature::Install(*_renderer);
    _renderer->AddFeature(std::make_unique<ShowBlurFeature>());
    ASSERT_NE(blur.Pass(), nullptr);
    // What the menus reach it by.
    EXPECT_EQ(BlurRenderFeature::VolumeOf(*_runtime), &blur.Volume());

    // Strength 0: nothing drawn, nothing published, the frame as it was.
    const Sharpness idle = Measure(RenderFrame());
    EXPECT_EQ(blur.Pass()->LastDrawCount(), 0);
    EXPECT_FALSE(_renderer->Globals().GetTexture(BlurPass::kTargetName));
    EXPECT_DOUBLE_EQ(idle.step, sharp.step);

    struct Case {
        float strength;
        int passes;
        int draws;
    };
    for (const Case& c : {Case{0.01f, 5, 5}, Case{1.0f, 3, 3}, Case{1.0f, 2, 3}, Case{1.0f, 40, 32}}) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << ", passes " << c.passes);
        blur.Volume().SetStrenght(c.strength);
        blur.Volume().SetPasses(c.passes);
        const Sharpness soft = Measure(RenderFrame());
        EXPECT_EQ(blur.Pass()->LastDrawCount(), c.draws);
        auto published = _renderer->Globals().GetTexture(BlurPass::kTargetName);
        ASSERT_TRUE(published);
        // On the small targets: a quarter of the camera's size.
        EXPECT_EQ(published->Width(), kWidth / BlurRenderFeature::kDefaultDownsample);
        // The same picture, softened: about as bright, with far smaller steps between pixels. (The
        // longest chain spreads the clamped edges of the small test frame over all of it.)
        EXPECT_NEAR(soft.mean, sharp.mean, (c.draws > 5 ? 0.2 : 0.06) * sharp.mean);
        EXPECT_LT(soft.step, 0.6 * sharp.step);
    }
}

TEST_F(RenderFixture, BlurFeatureWithoutAMaterialAddsNoPass) {
    BuildBasicScene();
    auto& feature = static_cast<BlurRenderFeature&>(_renderer->AddFeature(std::make_unique<BlurRenderFeature>(nullptr)));
    feature.Volume().SetStrenght(1.0f);
    RenderFrame();
    EXPECT_EQ(feature.Pass(), nullptr);
    EXPECT_EQ(_renderer->LastFrameStats().passesExecuted, 0);
}

}  // namespace loamline_test
