// The UI's shading as drawn by the GPU: distance-field rounded rectangles with borders, 9-slice
// sprites, clipping masks and vector icons. Every case skips without a display.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>

#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Shader.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/VectorIcon.h"
#include "tests/engine/ui/UiDrawing.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vec2;

class UiRender : public UiFixture {
protected:
    static void SetUpTestSuite() { s_window = loamline_test::OpenHiddenGlWindow(); }
    static void TearDownTestSuite() { s_window.reset(); }
    void SetUp() override {
        if (!s_window) GTEST_SKIP() << "no GL window here";
        UiFixture::SetUp();
        ui.SetScreen(200, 200, 160.0f);
    }
    engine::Image Draw() {
        int calls = 0;
        engine::Image image = loamline_test::DrawUiOffscreen(ui, 200, 200, engine::Color{0.0f, 0.0f, 0.0f, 1.0f}, &calls);
        EXPECT_EQ(calls, 1);
        return image;
    }
    static engine::Color At(const engine::Image& image, int x, int y) { return image.Pixel(x, y); }
    static std::unique_ptr<engine::Window> s_window;
};

std::unique_ptr<engine::Window> UiRender::s_window;

TEST_F(UiRender, RoundedRectanglesHaveSoftCornersAndABorder) {
    engine::SceneObject& o = Box(*canvasObject, "Card", Vec2(0.5f), Vec2(0.0f), Vec2(160.0f), false);
    auto& image = o.AddComponent<engine::UiImage>();
    image.color = engine::Color{0.0f, 0.0f, 1.0f, 1.0f};
    image.cornerRadius = 30.0f;
    image.borderWidth = 6.0f;
    image.borderColor = engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
    const engine::Image shot = Draw();
    EXPECT_GT(At(shot, 100, 100).b, 0.95f);  // fill
    EXPECT_GT(At(shot, 100, 22).r, 0.95f);   // the border, 3 px in from the bottom edge at y = 20
    EXPECT_LT(At(shot, 100, 22).b, 0.05f);
    EXPECT_LT(At(shot, 22, 22).r + At(shot, 22, 22).b, 0.05f) << "the corner is cut round";
    EXPECT_LT(At(shot, 100, 15).r, 0.05f) << "nothing outside";
    // The round corner is anti-aliased: partly covered pixels where the arc crosses the diagonal.
    int soft = 0;
    for (int i = 20; i < 40; ++i) soft += At(shot, i, i).r > 0.02f && At(shot, i, i).r < 0.98f;
    EXPECT_GE(soft, 1);
    EXPECT_LE(soft, 2);
}

TEST_F(UiRender, SlicedSpritesKeepTheirCornersAndMasksClipTheirChildren) {
    // An 8 x 8 sprite: a 2-texel red frame round a green middle, at 100 texels per unit (1 px here).
    std::vector<uint8_t> pixels(8 * 8 * 4, 255);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool frame = x < 2 || y < 2 || x >= 6 || y >= 6;
            uint8_t* p = &pixels[static_cast<size_t>(y * 8 + x) * 4];
            p[0] = frame ? 255 : 0;
            p[1] = frame ? 0 : 255;
            p[2] = 0;
        }
    }
    engine::SceneObject& panel = Box(*canvasObject, "Panel", Vec2(0.5f), Vec2(-50.0f, 0.0f), Vec2(80.0f, 120.0f), false);
    auto& sliced = panel.AddComponent<engine::UiImage>();
    sliced.sprite = engine::Sprite::FromPixels(ui.Atlas(), 8, 8, pixels, engine::Vec4(2.0f));
    sliced.sprite->pixelsPerUnit = 100.0f;
    sliced.type = engine::UiImage::Type::Sliced;
    panel.AddComponent<engine::Mask>();
    // A white child twice the panel's width: drawn only inside the panel.
    engine::SceneObject& child = Box(panel, "Wide", Vec2(0.5f), Vec2(40.0f, 0.0f), Vec2(160.0f, 20.0f), false);
    child.AddComponent<engine::UiImage>().color = engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    const engine::Image shot = Draw();
    // Panel spans x 10..90, y 40..160.
    EXPECT_GT(At(shot, 11, 41).r, 0.9f);   // a corner texel stays one texel
    EXPECT_LT(At(shot, 11, 41).g, 0.1f);
    EXPECT_GT(At(shot, 30, 60).g, 0.9f);   // the middle stretches
    EXPECT_LT(At(shot, 30, 60).r, 0.1f);
    EXPECT_GT(At(shot, 60, 100).b, 0.9f);  // the white child inside the panel
    EXPECT_LT(At(shot, 120, 100).r + At(shot, 120, 100).g + At(shot, 120, 100).b, 0.05f) << "clipped at the mask";
}

TEST_F(UiRender, IconsAreFilledOutlines) {
    engine::SceneObject& o = Box(*canvasObject, "Gear", Vec2(0.5f), Vec2(0.0f), Vec2(100.0f), false);
    o.AddComponent<engine::VectorIcon>().shape = engine::IconShape::Gear;
    const engine::Image shot = Draw();
    EXPECT_LT(At(shot, 100, 100).r, 0.05f) << "the gear's hole";
    EXPECT_GT(At(shot, 100, 100 + 30).r, 0.95f) << "its body";
    EXPECT_LT(At(shot, 100 + 49, 100 + 49).r, 0.05f) << "outside the teeth";
    // Every icon has ink and leaves its corners empty.
    for (int s = 0; s <= static_cast<int>(engine::IconShape::Rewind); ++s) {
        const auto coverage = engine::IconRasterizer::Rasterize(static_cast<engine::IconShape>(s), 48);
        int ink = 0;
        for (uint8_t c : coverage) ink += c > 128;
        EXPECT_GT(ink, 48 * 48 / 10) << s;
        EXPECT_EQ(coverage[0], 0) << s;
    }
}

}  // namespace

namespace {

// The phone's path: the UI shader compiles as GLSL ES 3.00 and draws on an OpenGL ES context.
TEST(UiRenderEs, TheUiDrawsOnAnEs3Context) {
    std::unique_ptr<engine::Window> window = loamline_test::OpenHiddenGlWindow(true);
    if (!window) GTEST_SKIP() << "no display or no OpenGL ES 3.0 context";
    ASSERT_TRUE(engine::Shader::IsGles());
    engine::Runtime runtime;
    engine::UiSystem& ui = engine::UiSystem::Of(runtime);
    ui.SetScreen(64, 64, 160.0f);
    engine::SceneObject& canvas = runtime.Scenes().CreateScene("Es").CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& dot = canvas.CreateChild("Dot");
    dot.AddComponent<engine::RectTransform>().Place(Vec2(0.5f), Vec2(0.0f), Vec2(40.0f));
    auto& image = dot.AddComponent<engine::UiImage>();
    image.circle = true;
    image.color = engine::Color{0.0f, 1.0f, 0.0f, 1.0f};
    engine::RenderTarget target("es ui", engine::TargetDescriptor{64, 64, true, false, false});
    target.Bind();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::unique_ptr<engine::UiRenderer> renderer;
    ASSERT_NO_THROW(renderer = std::make_unique<engine::UiRenderer>(ui));
    EXPECT_EQ(renderer->Draw(64, 64), 1);
    uint8_t centre[4] = {}, corner[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    glReadPixels(14, 14, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_GT(centre[1], 240);
    EXPECT_LT(corner[1], 10) << "outside the circle";
    renderer.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    engine::Shader::SetVersionLine("#version 330 core");
}

}  // namespace
