#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/ui/ScreenFader.h"

namespace {

using Scripts::UI::ScreenFader;

void Frames(engine::Runtime& runtime, int n) {
    for (int i = 0; i < n; ++i) runtime.Frame(0.02);
}

TEST(ScreenFader, OneFaderPerRuntimeBlackUntilItsFirstFadeInAndFadesOnRealTime) {
    engine::Runtime runtime(0.02);
    EXPECT_EQ(ScreenFader::Existing(runtime), nullptr);
    ScreenFader& fader = ScreenFader::Instance(runtime);
    EXPECT_EQ(&ScreenFader::Instance(runtime), &fader);
    EXPECT_EQ(fader.Object().Name(), "ScreenFader");
    EXPECT_FLOAT_EQ(fader.Alpha(), 1.0f) << "black from its creation";

    // The first fade-out starts from black: nothing changes.
    fader.FadeOut(0.5f);
    Frames(runtime, 5);
    EXPECT_FLOAT_EQ(fader.Alpha(), 1.0f);

    // Fades run on unscaled time: a stopped game does not stop them.
    runtime.GetTime().SetTimeScale(0.0f);
    int fadedIn = 0;
    fader.OnFadeInComplete = [&] { ++fadedIn; };
    engine::WaitHandle in = fader.FadeIn(0.5f);
    Frames(runtime, 12);
    EXPECT_GT(fader.Alpha(), 0.0f);
    Frames(runtime, 14);
    EXPECT_TRUE(in.IsDone());
    EXPECT_EQ(fadedIn, 1);
    EXPECT_FALSE(fader.Covering());
    EXPECT_FLOAT_EQ(fader.Alpha(), 0.0f);
}

TEST(ScreenFader, AFadeOutCutsAFadeInShortFromWhereItStoodAndItsActionRunsOnce) {
    engine::Runtime runtime(0.02);
    ScreenFader& fader = ScreenFader::Instance(runtime);
    fader.FadeIn(0.1f);
    Frames(runtime, 10);
    ASSERT_FLOAT_EQ(fader.Alpha(), 0.0f);

    int fadedIn = 0, fadedOut = 0;
    fader.OnFadeInComplete = [&] { ++fadedIn; };
    fader.OnFadeOutComplete = [&] { ++fadedOut; };
    // Half a fade-out, then a fade-in that is at once cut by a fade-out: no fade-in completion,
    // and the fade-out goes on from the darkness reached.
    fader.FadeOut(0.5f);
    Frames(runtime, 12);
    const float reached = fader.Alpha();
    ASSERT_GT(reached, 0.3f);
    ASSERT_LT(reached, 1.0f);
    fader.FadeIn(0.5f);
    engine::WaitHandle out = fader.FadeOut(0.5f);
    Frames(runtime, 1);
    EXPECT_GE(fader.Alpha(), reached);
    Frames(runtime, 30);
    EXPECT_TRUE(out.IsDone());
    EXPECT_FLOAT_EQ(fader.Alpha(), 1.0f);
    EXPECT_EQ(fadedIn, 0);
    EXPECT_EQ(fadedOut, 1);
    fader.FadeOut(0.1f);
    Frames(runtime, 10);
    EXPECT_EQ(fadedOut, 1) << "the action is cleared once called";
}

}  // namespace
