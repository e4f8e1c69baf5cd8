#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "content/park/RidingScenes.h"
#include "content/scenes/StartScenes.h"
#include "engine/core/Errors.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/SceneLoader.h"
#include "game/ui/ScreenFader.h"

namespace loamline_test {

using Scripts::Scenes::SceneLoader;
using Scripts::UI::ScreenFader;

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::vector<std::string> SceneNames(engine::Runtime& runtime) {
    std::vector<std::string> names;
    for (engine::Scene* s : runtime.Scenes().LoadedScenes()) names.push_back(s->Name());
    return names;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Frames until the predicate holds, at most `limit`.
template <class F>
int FramesUntil(engine::Runtime& runtime, F done, int limit = 2000) {
    int frames = 0;
    while (!done() && frames < limit) {
        runtime.Frame(kFrame);
        ++frames;
    }
    return frames;
}

}  // namespace

// The launch: the initialisation scene hands over to the loader, which goes black, shows the
// loading screen, builds the park beside it (the layout on a worker thread, the colliders over
// frames), and fades in on the park. The loading screen's frames never stall.
TEST(SceneLoader, FromTheInitialisationSceneToTheParkThroughTheLoadingScreen) {
    engine::Runtime runtime{0.02};
    engine::PhysicsWorld::Of(runtime);
    Content::RegisterStartScenes(runtime.Scenes());
    Content::RegisterRidingScenes(runtime.Scenes());
    EXPECT_EQ(runtime.Scenes().BuildIndexOf("Init"), 0);
    EXPECT_EQ(runtime.Scenes().BuildIndexOf("Loading"), 1);
    runtime.Scenes().LoadScene("Init");

    runtime.Frame(kFrame);  // the initialisation scene starts and asks for the park
    SceneLoader& loader = SceneLoader::Instance(runtime);
    EXPECT_FALSE(loader.FirstLoad());
    EXPECT_TRUE(loader.IsChanging());
    EXPECT_EQ(loader.LoadingProgress(), 0.0f);
    EXPECT_EQ(&SceneLoader::Instance(runtime), &loader);
    EXPECT_THROW(loader.LoadScene("Park"), engine::ArgumentError);

    // The screen is black from the fader's creation until its first fade-in, so the launch's
    // fade-out starts black; the loader still waits out its second, in the initialisation scene.
    ScreenFader& fader = ScreenFader::Instance(runtime);
    EXPECT_EQ(fader.Alpha(), 1.0f);
    EXPECT_EQ(loader.LoadingProgress(), 0.0f);

    // The loading screen comes in, the old scene goes; its spinner turns and a tip is up.
    const int toLoading = FramesUntil(runtime, [&] { return runtime.Scenes().GetSceneByName("Init") == nullptr; });
    EXPECT_NEAR(toLoading * kFrame, 1.0, 0.1);
    EXPECT_EQ(SceneNames(runtime), (std::vector<std::string>{"Loading"}));
    EXPECT_EQ(runtime.Scenes().ActiveScene()->Name(), "Loading");
    engine::SceneObject* arc = runtime.Scenes().FindByName("Arc");
    ASSERT_NE(arc, nullptr);

    // Frame gaps while the park loads, measured in real time: what the player would see stall;
    // and each frame's own work (the main thread's processor time, without the waits a busy
    // machine adds), the one asserted.
    using Clock = std::chrono::steady_clock;
    double longest = 0.0, longestWork = 0.0;
    bool turned = false;
    const engine::Quat start = arc->transform.LocalRotation();
    int frames = 0;
    while (!runtime.Scenes().GetSceneByName("Park") || runtime.Scenes().GetSceneByName("Loading")) {
        const auto t0 = Clock::now();
        const double work0 = ThreadSeconds();
        runtime.Frame(kFrame);
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
        longestWork = std::max(longestWork, ThreadSeconds() - work0);
        if (runtime.Scenes().GetSceneByName("Loading")) {
            turned = turned || std::abs(glm::dot(start, arc->transform.LocalRotation())) < 0.999f;
        }
        // At the pace of a 60 Hz screen, so the worker's generation takes the frames it would.
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        ASSERT_LT(++frames, 1200) << "the park never replaced the loading screen";
    }
    std::printf("park load behind the loading screen: %d frames, longest frame %.1f ms (%.1f ms of work)\n", frames,
                longest * 1000.0, longestWork * 1000.0);
    EXPECT_LT(longestWork, 0.1);
    EXPECT_TRUE(turned);
    EXPECT_EQ(SceneNames(runtime), (std::vector<std::string>{"Park"}));
    EXPECT_EQ(runtime.Scenes().ActiveScene()->Name(), "Park");
    EXPECT_EQ(loader.LoadingProgress(), 1.0f);
    EXPECT_NE(runtime.Scenes().FindWithTag("StartPose"), nullptr);

    // The last fade-in, then idle; the loader and the faders survived every load.
    FramesUntil(runtime, [&] { return !loader.IsChanging(); });
    EXPECT_EQ(fader.Alpha(), 0.0f);
    EXPECT_EQ(&SceneLoader::Instance(runtime), &loader);
    EXPECT_EQ(&ScreenFader::Instance(runtime), &fader);
}

TEST(SceneLoader, FromTheLoadingSceneItGoesStraightToTheNewScene) {
    engine::Runtime runtime;
    Content::RegisterStartScenes(runtime.Scenes());
    int built = 0;
    runtime.Scenes().Register("Other", [&](engine::Scene& s) {
        ++built;
        s.CreateObject("other");
    });
    runtime.Scenes().LoadScene("Loading");
    SceneLoader& loader = SceneLoader::Instance(runtime);
    bool loaded = false;
    loader.OnSceneLoaded = [&] { loaded = runtime.Scenes().GetSceneByName("Loading") != nullptr; };
    loader.LoadScene("Other");
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    EXPECT_EQ(built, 1);  // no fade first: the load began at once
    FramesUntil(runtime, [&] { return !loader.IsChanging(); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(SceneNames(runtime), (std::vector<std::string>{"Other"}));
}

TEST(LoadingScene, OneTipFadesOutAndInAgainEveryFourSeconds) {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.Scenes().CreateScene("Loading");
    engine::SceneObject& o = scene.CreateObject("screen");
    auto& text = o.AddComponent<engine::Text>();
    text.color.a = 0.0f;
    auto& loading = o.AddComponent<Scripts::Scenes::LoadingScene>();
    loading._tipsText = &text;
    loading._tips = {"only tip"};
    std::vector<double> fadeOutsBegin;
    float last = 0.0f;
    for (int i = 0; i < static_cast<int>(9.0 / kFrame); ++i) {
        runtime.Frame(kFrame);
        if (text.color.a < last && last >= 1.0f) fadeOutsBegin.push_back(runtime.GetTime().GameTime());
        last = text.color.a;
    }
    EXPECT_EQ(text.text, "only tip");
    ASSERT_EQ(fadeOutsBegin.size(), 2u);
    EXPECT_NEAR(fadeOutsBegin[0], 3.5, 0.1);  // 0.5 s in, 3 s shown (a frame or so late)
    EXPECT_NEAR(fadeOutsBegin[1] - fadeOutsBegin[0], 4.0, 0.1);
}

}  // namespace loamline_test
