/*
 * Checks a hold button that reveals three actions, by touching it, running frames and reading the
 * actions' scales and the writes the fixture logs. All tests but the last call Build() first,
 * which lays out the button and its actions and runs one frame. A touch is dispatched at once, but
 * the hold, the growing and shrinking and the delivery of input need frames after it, so each test
 * runs some before it checks.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "game/controls/FABHold.h"
#include "tests/game/controls/ControlsFixture.h"

namespace {

using engine::PointerPhase;
using engine::Vec2;
using Scripts::UI::Components::FABActionHold;
using Scripts::UI::Components::FABHold;

// A hold button at the centre with three actions to its right (at 150, 300 and 450 units), the
// second and third overlapping when `overlap` is set.
struct FloatingButton : ControlsFixture {
    FABHold* fab = nullptr;
    std::vector<engine::RectTransform*> actions;

    void Build(bool overlap = false) {
        engine::SceneObject& button = Element(*canvas, "Spawn", Vec2(0.0f), Vec2(100.0f));
        engine::SceneObject& holder = button.CreateChild("Actions");
        holder.AddComponent<engine::RectTransform>().Stretch();
        const char* keys[] = {"<Keyboard>/7", "<Keyboard>/9", "<Keyboard>/8"};
        for (int i = 0; i < 3; ++i) {
            // With `overlap` the third action covers 270..370 and the second 250..350, so a finger
            // at 310 is over both; the first ends at 200 either way.
            const float x = overlap && i == 2 ? 320.0f : 150.0f * static_cast<float>(i + 1);
            engine::SceneObject& a = Element(holder, "Action" + std::to_string(i), Vec2(x, 0.0f), Vec2(100.0f), false);
            a.AddComponent<engine::CanvasGroup>();
            a.AddComponent<FABActionHold>()._control = keys[i];
            // Starting at 0 means that a scale above 0 later shows the button has begun to reveal
            // the action.
            a.GetComponent<engine::RectTransform>()->scale = 0.0f;
            actions.push_back(a.GetComponent<engine::RectTransform>());
        }
        fab = &button.AddComponent<FABHold>();
        Frame();
    }
};

TEST_F(FloatingButton, AShortTapShowsAndFiresNothing) {
    Build();
    Touch(1, PointerPhase::Down, Vec2(0.0f));
    // Fifteen frames of 0.02 s, too short for a hold; the next test expects no action to grow
    // before 0.5 s.
    Run(0.3);
    Touch(1, PointerPhase::Up, Vec2(0.0f));
    Run(1.0);
    EXPECT_FALSE(fab->ActionsShown());
    for (auto* a : actions) EXPECT_EQ(a->scale, 0.0f);
    EXPECT_TRUE(writes.empty());
}

TEST_F(FloatingButton, AHoldShowsTheActionsOneAfterAnotherAndHidesThemInReverse) {
    Build();
    Touch(1, PointerPhase::Down, Vec2(0.0f));
    // Record when each action starts to grow.
    double start[3] = {-1, -1, -1};
    for (int f = 0; f < 80; ++f) {
        Frame();
        for (int i = 0; i < 3; ++i) {
            if (start[i] < 0 && actions[static_cast<size_t>(i)]->scale > 0.0f) start[i] = runtime.GetTime().RealTime();
        }
    }
    ASSERT_TRUE(fab->ActionsShown());
    EXPECT_GT(start[0], 0.5);
    for (auto* a : actions) EXPECT_FLOAT_EQ(a->scale, 1.0f);
    // Start times are read once per 0.02 s frame, so the tolerance leaves room for one frame of
    // rounding.
    EXPECT_NEAR(start[2] - start[0], 0.2, 0.03) << "the third grows 0.2 s after the first";
    // Released over the button itself: nothing fires, and they shrink third first.
    Touch(1, PointerPhase::Up, Vec2(0.0f));
    // Two frames are enough for the third to start shrinking and too few for the first, which
    // proves the reverse order.
    Frame();
    Frame();
    EXPECT_LT(actions[2]->scale, 1.0f);
    EXPECT_FLOAT_EQ(actions[0]->scale, 1.0f);
    Run(1.0);
    for (auto* a : actions) EXPECT_EQ(a->scale, 0.0f);
    EXPECT_TRUE(writes.empty());
}

TEST_F(FloatingButton, ReleasingOverOverlappingActionsFiresEachOnceAsAFullPress) {
    Build(true);
    Touch(1, PointerPhase::Down, Vec2(0.0f));
    Run(1.2);
    // Both events go out before the next frame, so that one frame delivers the press and the
    // release: 1, then 0, for each key.
    Touch(1, PointerPhase::Move, Vec2(310.0f, 0.0f));
    Touch(1, PointerPhase::Up, Vec2(310.0f, 0.0f));
    Frame();
    for (const char* key : {"9", "8"}) {
        auto w = WritesTo(key);
        ASSERT_EQ(w.size(), 2u) << key;
        EXPECT_EQ(w[0].value.x, 1.0f);
        EXPECT_EQ(w[1].value.x, 0.0f);
    }
    EXPECT_TRUE(WritesTo("7").empty());
}

TEST_F(FloatingButton, TheHoldNeverCompletesWhileTheGameIsPaused) {
    Build();
    // Frames keep coming but game time stands still, so a hold counted in real time would complete
    // within these 2 s and fail the test.
    runtime.GetTime().SetTimeScale(0.0f);
    Touch(1, PointerPhase::Down, Vec2(0.0f));
    Run(2.0);
    EXPECT_FALSE(fab->ActionsShown());
}

TEST_F(FloatingButton, MissingActionsOrButtonWarnAndDisable) {
    engine::SceneObject& lonely = Element(*canvas, "Lonely", Vec2(0.0f), Vec2(100.0f));
    lonely.CreateChild("Empty").AddComponent<engine::RectTransform>();
    auto& empty = lonely.AddComponent<FABHold>();
    engine::SceneObject& stray = Element(*canvas, "Stray", Vec2(300.0f, 0.0f), Vec2(100.0f));
    auto& orphan = stray.AddComponent<FABActionHold>();
    // Build() uses this path too, so the missing parent is what disables the action, not the path.
    orphan._control = "<Keyboard>/7";
    Frame();
    EXPECT_TRUE(engine::Log::Instance().Contains(engine::LogLevel::Warning,
                                                 "The floating button Lonely has no action, it won't provide any behaviour"));
    EXPECT_TRUE(engine::Log::Instance().Contains(engine::LogLevel::Warning, "The action Stray has no parent FAB and will be disabled"));
    EXPECT_FALSE(empty.Enabled());
    EXPECT_FALSE(orphan.Enabled());
}

}  // namespace
