/*
 * Scrolls a tall content rectangle inside a smaller viewport by wheel, by finger and by setting
 * the position, and checks where the content ends up. Wheel steps take effect at once, while
 * coasting and springing back need frames to pass, so those checks run Frames between the pointer
 * events and the expectations.
 */
#include <gtest/gtest.h>

#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::PointerPhase;
using engine::Vec2;

// A 200 x 200 viewport at the screen's centre over 600 units of content (400 hidden).
struct Scrolling : UiFixture {
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        engine::SceneObject& view = Box(*canvasObject, "View", Vec2(0.5f), Vec2(0.0f), Vec2(200.0f));
        engine::SceneObject& c = view.CreateChild("Content");
        content = &c.AddComponent<engine::RectTransform>();
        // Hung from the viewport's top left corner, so anchoredPosition.y is 0 at the top and 600
        // - 200 = 400 at the bottom. The normalized position runs the other way, from 1 at the top
        // to 0.
        content->Place(Vec2(0.0f, 1.0f), Vec2(0.0f), Vec2(200.0f, 600.0f), Vec2(0.0f, 1.0f));
        scroll = &view.AddComponent<engine::ScrollRect>();
        scroll->content = content;
        scroll->scrollSensitivity = 50.0f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    }
};

TEST_F(Scrolling, TheWheelStepsAndStopsAtTheEnds) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_TRUE(ui.Events().Scroll(Vec2(500.0f, 250.0f), Vec2(0.0f, -2.0f), 0.0));  // towards the user: down
    // Two notches at a sensitivity of 50 move 100 units, and 1 - 100 / 400 = 0.75. The next 20
    // notches would ask for 1000 more and stop at 400.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100.0f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.75f);
    ui.Events().Scroll(Vec2(500.0f, 250.0f), Vec2(0.0f, -20.0f), 0.0);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    scroll->verticalNormalizedPosition(1.0f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
}

TEST_F(Scrolling, AThrowCoastsAndAnOverstretchSpringsBack) {
    // A quick flick upwards (the content follows the finger), then let go.
    Press(1, PointerPhase::Down, Vec2(500.0f, 200.0f));
    for (int i = 1; i <= 5; ++i) {
        // Each move of 12 px is followed by one frame of 1/60 s, a finger speed of about 720 px
        // per second. Without the frames no time would pass from which to get a velocity.
        Press(1, PointerPhase::Move, Vec2(500.0f, 200.0f + 12.0f * static_cast<float>(i)));
        Frames(1);
    }
    Press(1, PointerPhase::Up, Vec2(500.0f, 260.0f));
    const float released = content->anchoredPosition.y;
    EXPECT_NEAR(released, 60.0f, 1e-3f);
    EXPECT_GT(scroll->velocity().y, 100.0f);
    Frames(30);
    EXPECT_GT(content->anchoredPosition.y, released + 20.0f) << "inertia carries it on";
    Frames(300);
    EXPECT_EQ(scroll->velocity(), Vec2(0.0f));
    // Pulled down past the top: it stretches less than the finger moves and returns.
    scroll->verticalNormalizedPosition(1.0f);
    Press(2, PointerPhase::Down, Vec2(500.0f, 300.0f));
    Press(2, PointerPhase::Move, Vec2(500.0f, 200.0f));
    Frames(1);
    const float stretched = content->anchoredPosition.y;
    EXPECT_LT(stretched, 0.0f);
    EXPECT_GT(stretched, -100.0f);
    Press(2, PointerPhase::Up, Vec2(500.0f, 200.0f));
    Frames(60);
    EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 0.05f);
}

}  // namespace
