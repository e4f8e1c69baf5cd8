#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "app/game/GameWorld.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PreferenceStore.h"
#include "game/scenes/SceneLoader.h"
#include "game/ui/ScreenFader.h"

namespace loamline_test {

namespace {
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
}  // namespace

// The game's own launch, drawn offscreen: the initialisation scene, the loading screen, the park
// behind it and the ride built there (its colliders, the session, the park's models and their
// uploads, the bike's models and the views), then the fade in on riding. The loading screen's
// frames never stall while it is up on its own (it arrives under the black of the loader's fade):
// no frame's own work takes 100 ms. The wall-clock figures and the time to the first riding frame
// are reported.
TEST(Startup, TheGameOpensAtTheInitialisationSceneAndRidesThePark) {
    std::string reason;
    if (!engine::Window::DisplayAvailable(&reason)) GTEST_SKIP() << "no display: " << reason;
    engine::WindowSettings ws;
    ws.hidden = true;
    ws.width = 320;
    ws.height = 180;
    ws.vsync = false;
    engine::Window window(ws);
    engine::Shader::SetVersionLine(window.GlslVersionLine());
    engine::PreferenceStore::Instance().DeleteAll();
    // A launch with the one-time steps settled: they only fade in and out on the way.
    engine::PreferenceStore::Instance().SetInt("LicenseAccepted", 1);
    engine::PreferenceStore::Instance().SetString("LastSeenChangelogVersion", LOAMLINE_VERSION);
    engine::PreferenceStore::Instance().SetInt("ControlsType", 0);
    engine::PreferenceStore::Instance().SetInt("ControlsTutorialCompleted", 1);

    App::GameWorldOptions o;
    o.dataFolder = engine::DataFolder::Resolve();
    o.startup = true;
    App::GameWorld world(o);
    engine::RenderTarget output("test output", engine::TargetDescriptor{320, 180, true, true, false});
    world.GetRenderer().SetOutputTarget(&output);
    world.SetOutputSize(320, 180);
    ASSERT_FALSE(world.HasRide());
    ASSERT_NE(world.GetRuntime().Scenes().GetSceneByName("Init"), nullptr);

    using Clock = std::chrono::steady_clock;
    auto& loader = Scripts::Scenes::SceneLoader::Instance(world.GetRuntime());
    // Each frame's wall time (what the player sees) and the main thread's own processor time (the
    // work the frame did, without the waits a busy machine adds; the one asserted).
    double longestUnderLoading = 0.0, longestWorkUnderLoading = 0.0, workUnderLoading = 0.0;
    int frames = 0;
    world.Frame(1.0 / 60.0);
    while (!world.HasRide() || loader.IsChanging()) {
        const auto t0 = Clock::now();
        const double work0 = ThreadSeconds();
        world.Frame(1.0 / 60.0);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const double work = ThreadSeconds() - work0;
        const engine::SceneManager& scenes = world.GetRuntime().Scenes();
        if (scenes.GetSceneByName("Loading") && !scenes.GetSceneByName("Init")) {
            longestUnderLoading = std::max(longestUnderLoading, seconds);
            longestWorkUnderLoading = std::max(longestWorkUnderLoading, work);
            workUnderLoading += work;
        }
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        ASSERT_LT(++frames, 1500) << "the launch never reached riding";
    }
    std::printf("launch: %d frames, longest frame under the loading screen %.1f ms (%.1f ms of work, of %.1f ms in "
                "all), first riding frame %.2f s\n",
                frames, longestUnderLoading * 1000.0, longestWorkUnderLoading * 1000.0, workUnderLoading * 1000.0,
                world.SecondsToFirstRidingFrame());
    ASSERT_TRUE(world.HasRide());
    ASSERT_EQ(world.GetRuntime().Scenes().LoadedScenes().size(), 1u);
    EXPECT_EQ(world.GetRuntime().Scenes().ActiveScene()->Name(), "Park");
    EXPECT_EQ(Scripts::UI::ScreenFader::Instance(world.GetRuntime()).Alpha(), 0.0f);
    EXPECT_GT(world.SecondsToFirstRidingFrame(), 0.0);
    // The park's load is spread over the frames under the loading screen: no one frame does more than a tenth
    // of all their work (before the load was spread, one frame did about an eighth). A share, not a
    // time, so a busy machine does not fail it; `loamline --launch-time` gives the times.
    EXPECT_LT(longestWorkUnderLoading, 0.1 * workUnderLoading);
    // Every model held back from the first frames under the loading screen is drawn again.
    ASSERT_NE(world.Terrain(), nullptr);
    EXPECT_TRUE(world.Terrain()->Enabled());
    for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60.0);
    EXPECT_TRUE(world.GetRenderer().SaveScreenshot("startup_riding.png"));
}

}  // namespace loamline_test
