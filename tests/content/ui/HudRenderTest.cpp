// The riding controls as a player sees them: drawn at phone and desktop sizes, with the same
// physical size at every density and sharp text. Set LOAMLINE_SCREENSHOTS to a folder to keep
// the pictures.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/ui/RidingHud.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/input/InputSetup.h"
#include "tests/engine/ui/UiDrawing.h"

namespace {

using engine::Vec2;

class HudRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_window = loamline_test::OpenHiddenGlWindow(); }
    static void TearDownTestSuite() { s_window.reset(); }
    void SetUp() override {
        if (!s_window) GTEST_SKIP() << "no GL window here";
        engine::Log::Instance().SetEcho(false);
    }

    struct Shot {
        engine::Image image;
        int drawCalls = 0;
        Content::Ui::RidingHud hud;
        engine::Rect probe;  // the sample text's rectangle (px, y up)
    };

    // The touch layout on a width x height screen of the given density (1 = 160 dpi), over grey,
    // with a line of sample text at 20 units.
    Shot Draw(engine::Runtime& runtime, int width, int height, float density, const std::string& name) {
        engine::InputSystem& input = engine::InputSystem::Install(runtime, engine::InputSystem::Clock::GameTime);
        Scripts::Input::InputSetup::Install(input, std::string(LOAMLINE_SOURCE_DIR) + "/assets");
        engine::UiSystem& ui = engine::UiSystem::Of(runtime);
        ui.SetScreen(width, height, 160.0f * density);
        EXPECT_TRUE(ui.LoadFonts(std::string(LOAMLINE_SOURCE_DIR) + "/assets"));
        engine::Scene& scene = runtime.Scenes().CreateScene("Hud");
        Shot shot;
        shot.hud = Content::Ui::BuildRidingHud(scene, 0);
        engine::SceneObject& probe = shot.hud.canvasObject->CreateChild("Probe");
        probe.AddComponent<engine::RectTransform>().Place(Vec2(0.5f), Vec2(0.0f), Vec2(200.0f, 40.0f));
        auto& text = probe.AddComponent<engine::Text>();
        text.text = "IlIl Hill";
        text.fontSize = 20.0f;
        text.align = engine::TextAlign::Center;
        runtime.Frame(1.0 / 60.0);
        shot.probe = probe.GetComponent<engine::RectTransform>()->ScreenRect();

        shot.image = loamline_test::DrawUiOffscreen(ui, width, height, engine::Color{0.35f, 0.38f, 0.40f, 1.0f}, &shot.drawCalls);
        if (const char* dir = std::getenv("LOAMLINE_SCREENSHOTS")) engine::Screenshot::WritePng(std::string(dir) + "/" + name, shot.image);
        return shot;
    }

    static float Luma(const engine::Image& image, int x, int y) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
    }

    // How far the drawing reaches along the row through a rectangle's centre: from the first to
    // the last pixel that differs from the background (the grey the picture was cleared to).
    static int DrawnWidth(const engine::Image& image, const engine::Rect& r, int margin) {
        const int y = static_cast<int>(r.y + r.height * 0.5f);
        const float background = Luma(image, 1, image.height / 2);
        int first = -1, last = -1;
        for (int x = std::max(0, static_cast<int>(r.x) - margin); x < std::min(image.width, static_cast<int>(r.x + r.width) + margin); ++x) {
            if (std::abs(Luma(image, x, y) - background) <= 0.02f) continue;
            if (first < 0) first = x;
            last = x;
        }
        return first < 0 ? 0 : last - first + 1;
    }

    // Mean width (px) of the text's edges along rows through its middle: the pixels between 10%
    // and 90% of the way from the background to the glyphs' full brightness, per edge crossed.
    static double EdgeWidth(const engine::Image& image, const engine::Rect& r, int& edges) {
        const float background = Luma(image, 1, image.height / 2);
        const float full = 1.0f;
        double transitional = 0.0;
        edges = 0;
        for (int y = static_cast<int>(r.y + r.height * 0.4f); y < static_cast<int>(r.y + r.height * 0.6f); ++y) {
            bool inside = false;
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const float t = (Luma(image, x, y) - background) / (full - background);
                if (t > 0.1f && t < 0.9f) transitional += 1.0;
                if (!inside && t >= 0.5f) {
                    inside = true;
                    ++edges;
                } else if (inside && t < 0.5f) {
                    inside = false;
                    ++edges;
                }
            }
        }
        return edges > 0 ? transitional / edges : 1e9;
    }

    static std::unique_ptr<engine::Window> s_window;
};

std::unique_ptr<engine::Window> HudRender::s_window;

TEST_F(HudRender, ControlsHaveTheSamePhysicalSizeAndSharpTextAtEveryDensity) {
    struct Case {
        int width, height;
        float density;
        const char* file;
    };
    const Case cases[] = {{1280, 720, 1.0f, "hud-1280x720-d1.png"}, {2400, 1080, 3.0f, "hud-2400x1080-d3.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::Runtime runtime;
        Shot shot = Draw(runtime, c.width, c.height, c.density, c.file);
        // The whole layout in one draw call from one atlas.
        EXPECT_EQ(shot.drawCalls, 1);
        // 72 units (0.45 inch) across, on screen and as drawn.
        for (const char* name : {"Jump", "Camera", "Pedal"}) {
            const engine::Rect r = shot.hud.elements.at(name)->ScreenRect();
            const float inches = r.width / (160.0f * c.density);
            EXPECT_NEAR(inches, name == std::string("Jump") ? 72.0f / 160.0f : name == std::string("Camera") ? 48.0f / 160.0f : 56.0f / 160.0f, 1e-4f) << name;
            // The drawn disc, with its soft shadow adding a little at either side.
            EXPECT_NEAR(DrawnWidth(shot.image, r, static_cast<int>(6.0f * c.density)), r.width, 6.0f * c.density) << name;
            EXPECT_GE(r.x, 0.0f);
            EXPECT_LE(r.x + r.width, static_cast<float>(c.width));
        }
        int edges = 0;
        const double edge = EdgeWidth(shot.image, shot.probe, edges);
        EXPECT_GT(edges, 20) << "the sample text was drawn";
        // Glyphs rasterised at the screen's own pixel size: about one pixel of anti-aliasing per
        // edge whatever the density (an upscaled texture would smear over `density` pixels).
        EXPECT_LT(edge, 1.6) << "edge width " << edge;
    }
}

TEST_F(HudRender, TheLayoutFitsEveryPhoneAspectInsideTheSafeArea) {
    struct Case {
        int width, height;
        engine::Rect safe;
    };
    // 16:9, 19.5:9 with a camera cut-out on the left, 21:9 with rounded corners on both sides.
    const Case cases[] = {{1920, 1080, {0, 0, 1920, 1080}}, {2340, 1080, {90, 0, 2250, 1080}}, {2520, 1080, {60, 0, 2400, 1080}}};
    for (const Case& c : cases) {
        engine::Runtime runtime;
        engine::UiSystem& ui = engine::UiSystem::Of(runtime);
        ui.SetScreen(c.width, c.height, 480.0f);
        ui.SetSafeArea(c.safe);
        engine::Scene& scene = runtime.Scenes().CreateScene("Hud");
        Content::Ui::RidingHud hud = Content::Ui::BuildRidingHud(scene, 0);
        runtime.Frame(1.0 / 60.0);
        for (const auto& [name, rect] : hud.elements) {
            if (name.rfind("Tilt", 0) == 0 || name == "Respawn" || name == "SetMarker" || name == "ToMarker" || name == "Rollback") continue;
            const engine::Rect r = rect->ScreenRect();
            EXPECT_GE(r.x, c.safe.x - 0.01f) << name << " at " << c.width;
            EXPECT_LE(r.x + r.width, c.safe.x + c.safe.width + 0.01f) << name << " at " << c.width;
            EXPECT_GE(r.y, -0.01f) << name;
            EXPECT_LE(r.y + r.height, static_cast<float>(c.height) + 0.01f) << name;
        }
    }
}

}  // namespace
