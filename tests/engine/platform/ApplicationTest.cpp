/*
 * Checks the application's fixed texts without a display, then drives a real hidden window through
 * its event pump. The window tests share a fixture that builds a new application for each test, or
 * skips where no display is found. They push made-up SDL events into the queue, and the callbacks
 * run only once the events are pumped, so each check follows a pump. The overlay test instead
 * draws with OpenGL and reads pixels back.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#ifdef LOAMLINE_HAS_IMGUI
#include "engine/platform/DebugOverlay.h"
#endif

#include <string>

namespace {

using engine::Application;
using engine::ApplicationSettings;
using engine::Window;

TEST(Application, TheNoDisplayMessageNamesTheHeadlessSimulator) {
    std::string m = Application::NoDisplayMessage("no display (DISPLAY is not set)");
    EXPECT_NE(m.find("loamline-sim"), std::string::npos);
    EXPECT_NE(m.find("DISPLAY is not set"), std::string::npos);
    EXPECT_EQ(m.find('\n'), std::string::npos);
}

TEST(Application, TheVersionIsTheProjectVersion) {
    EXPECT_STREQ(Application::Version(), LOAMLINE_VERSION);
}

// Needs a display; skips without one.
class ApplicationWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        // The skip returns from SetUp at once and keeps the test body from running, so no test
        // meets the still empty _app.
        if (!Window::DisplayAvailable(&reason)) GTEST_SKIP() << reason;
        ApplicationSettings s;
        s.window.hidden = true;
        s.window.width = 320;
        s.window.height = 200;
        s.window.vsync = false;
        s.targetFps = 0;
        _app = std::make_unique<Application>(s);
    }
    std::unique_ptr<Application> _app;
};

TEST_F(ApplicationWindowTest, ListenersSeeEveryEventAndFocusLossPausesAndSaves) {
    std::vector<Uint32> seen;
    std::vector<bool> pauses;
    int saves = 0;
    auto id = _app->AddEventListener([&](const SDL_Event& e) { seen.push_back(e.type); });
    _app->RegisterOnPause([&](bool paused) { pauses.push_back(paused); });
    _app->RegisterOnSave([&] { ++saves; });
    // Drains what opening the window queued, so that the list starts empty for the pushed events.
    _app->PumpEvents();
    seen.clear();

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // SDL copies the event into its queue, so the same struct can be altered and pushed again.
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;  // a repeat changes nothing
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
    EXPECT_TRUE(_app->PumpEvents());

    // Counts key presses alone, since the window system may slip events of its own in between.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<Uint32>(SDL_KEYDOWN)), 1);
    // Lost, lost, gained gives true, nothing, false: callbacks hear changes of state, not events.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(_app->Paused());

    _app->RemoveEventListener(id);
    seen.clear();
    SDL_PushEvent(&key);
    _app->PumpEvents();
    EXPECT_TRUE(seen.empty());
}

TEST_F(ApplicationWindowTest, QuitSavesAndStopsThePump) {
    int saves = 0;
    _app->RegisterOnSave([&] { ++saves; });
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_FALSE(_app->PumpEvents());
    EXPECT_TRUE(_app->QuitRequested());
    EXPECT_EQ(saves, 1);
}

TEST_F(ApplicationWindowTest, ScreenFactsAndTheFrameRateTarget) {
    EXPECT_GT(_app->ScreenWidth(), 0);
    EXPECT_GT(_app->ScreenHeight(), 0);
    EXPECT_GE(_app->ScreenDensity(), 0.0f);
    // 320 by 200 is wider than it is high.
    EXPECT_EQ(_app->Orientation(), engine::DisplayOrientation::Landscape);
    _app->SetTargetFrameRate(90);
    EXPECT_EQ(_app->TargetFrameRate(), 90);
}

#ifdef LOAMLINE_HAS_IMGUI
TEST_F(ApplicationWindowTest, TheOverlayDrawsAStatsPanelOverTheFrame) {
    engine::DebugOverlay overlay(*_app);
    ASSERT_TRUE(overlay.Enabled());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _app->ScreenWidth(), _app->ScreenHeight());
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // ImGui needs a frame or two to measure its panel before it draws it where asked.
    for (int i = 0; i < 3; ++i) {
        // Wipes the previous pass, so the pixels read later come from the last panel alone.
        glClear(GL_COLOR_BUFFER_BIT);
        _app->PumpEvents();
        overlay.BeginFrame();
        overlay.ShowStats("draws 10\nfps 60");
        overlay.EndFrame();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    uint8_t corner[4] = {}, away[4] = {};
    glReadBuffer(GL_BACK);
    int h = _app->ScreenHeight();
    // OpenGL counts rows from the bottom: at a height of 200, row 188 lies 12 pixels below the top
    // edge.
    glReadPixels(12, h - 12, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);  // inside the panel
    glReadPixels(_app->ScreenWidth() - 4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, away);
    EXPECT_LT(corner[0], 200);
    // Still the white of the clear, so the panel did not cover the whole frame.
    EXPECT_EQ(away[0], 255);
}
#endif

}  // namespace
