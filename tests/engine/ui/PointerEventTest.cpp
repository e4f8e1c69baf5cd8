/*
 * Feeds pointer downs, moves and ups into the UI at screen pixels and checks who receives them, in
 * what order, and what is left over. Press hands the event to the event system, which picks the
 * target; recorders on the boxes append to the log held by the fixture, and the tests compare that
 * log, a listener's results or the leftover events. A pointer id ties a down to its later moves
 * and up, so the order of the Press calls matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::PointerEventData;
using engine::PointerHandler;
using engine::PointerPhase;
using engine::Vec2;

// Writes every event it gets into a shared log.
class Recorder : public engine::Component, public PointerHandler {
public:
    // Not owned. Add dereferences it without a check, so it must be set before the first event
    // reaches the component; Recorded does that.
    std::vector<std::string>* log = nullptr;
    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return 0x1FF; }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData&) override { Add("drag"); }
    void OnEndDrag(PointerEventData&) override { Add("end"); }

private:
    // The object's name comes first, as in "A down", so two recorders can share one log and still
    // be told apart.
    void Add(const char* what) { log->push_back(Object().Name() + " " + what); }
};

struct PointerEvents : UiFixture {
    std::vector<std::string> log;
    Recorder& Recorded(engine::SceneObject& o) {
        auto& r = o.AddComponent<Recorder>();
        r.log = &log;
        return r;
    }
};

TEST_F(PointerEvents, APressCapturesItsPointerThroughDragAndUp) {
    Recorded(Box(*canvasObject, "A", Vec2(0.5f), Vec2(-200.0f, 0.0f), Vec2(100.0f)));
    Recorded(Box(*canvasObject, "B", Vec2(0.5f), Vec2(200.0f, 0.0f), Vec2(100.0f)));
    EXPECT_TRUE(Press(1, PointerPhase::Down, Vec2(300.0f, 250.0f)));
    Press(1, PointerPhase::Move, Vec2(302.0f, 250.0f));  // under the drag threshold
    // This single jump of 400 px yields four entries: A exit, B enter, A begin, A drag. The press
    // stays with A, while enter and exit go by what lies under the pointer.
    Press(1, PointerPhase::Move, Vec2(700.0f, 250.0f));  // over B now
    EXPECT_TRUE(Press(1, PointerPhase::Up, Vec2(700.0f, 250.0f)));
    // After a drag there is no click, and A hears its up before the end of the drag. B is only
    // hovered, so it gets neither down nor up.
    const std::vector<std::string> expected = {"A enter", "A down", "A exit", "B enter", "A begin", "A drag",
                                               "A up", "A end", "B exit"};
    EXPECT_EQ(log, expected);
    // Press and release on the same element without dragging: a click.
    log.clear();
    Press(2, PointerPhase::Down, Vec2(700.0f, 250.0f));
    Press(2, PointerPhase::Up, Vec2(701.0f, 251.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"B enter", "B down", "B up", "B click", "B exit"}));
}

TEST_F(PointerEvents, WhatTheUiDoesNotTakeIsLeftForTheSceneBehind) {
    Box(*canvasObject, "Button", Vec2(0.5f), Vec2(0.0f), Vec2(100.0f));
    EXPECT_TRUE(Press(1, PointerPhase::Down, Vec2(500.0f, 250.0f)));
    EXPECT_TRUE(Press(1, PointerPhase::Move, Vec2(900.0f, 250.0f))) << "the press's moves stay with the UI";
    EXPECT_TRUE(Press(1, PointerPhase::Up, Vec2(900.0f, 250.0f)));
    EXPECT_FALSE(Press(2, PointerPhase::Down, Vec2(50.0f, 50.0f)));
    EXPECT_FALSE(Press(2, PointerPhase::Up, Vec2(60.0f, 50.0f)));
    // Taking empties the queue, so the second call below returns nothing. Pointer 1 left no entry
    // although it lifted at x 900, because its down had hit the button, which spans 450 to 550.
    const auto left = ui.Events().TakeUnhandled();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].pointerId, 2);
    EXPECT_EQ(left[0].phase, PointerPhase::Down);
    EXPECT_TRUE(ui.Events().TakeUnhandled().empty());
}

TEST_F(PointerEvents, SortOrderGroupsAndCutOutsDecideWhatIsHit) {
    engine::SceneObject& under = Box(*canvasObject, "Under", Vec2(0.5f), Vec2(0.0f), Vec2(200.0f));
    auto& button = under.AddComponent<engine::Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    // A second canvas drawn on top, with a full-screen dimmer that has a hole over the button.
    engine::SceneObject& topObject = scene.CreateObject("Top");
    topObject.AddComponent<engine::RectTransform>();
    auto& top = topObject.AddComponent<engine::Canvas>();
    top.sortingOrder = 5;
    engine::SceneObject& hole = Box(topObject, "Hole", Vec2(0.5f), Vec2(-50.0f, 0.0f), Vec2(60.0f), false);
    hole.AddComponent<engine::Mask>().inverse = true;
    engine::SceneObject& dim = hole.CreateChild("Dim");
    // The hole is centred at x 450 and 60 wide, so it spans 420 to 480. The dimmer is placed
    // relative to the hole; the offset of 50 brings its centre back to 500, where it covers the
    // whole 1000 x 500 screen.
    dim.AddComponent<engine::RectTransform>().Place(Vec2(0.5f), Vec2(50.0f, 0.0f), Vec2(1000.0f, 500.0f));
    dim.AddComponent<engine::EmptyGraphic>();
    auto click = [&](Vec2 at) {
        Press(1, PointerPhase::Down, at);
        Press(1, PointerPhase::Up, at);
    };
    click(Vec2(450.0f, 250.0f));  // in the hole
    EXPECT_EQ(clicks, 1);
    click(Vec2(550.0f, 250.0f));  // on the button but under the dimmer
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.Raycast(Vec2(550.0f, 250.0f)), &dim);
    // A group that lets pointers through, then one that switches the button off.
    auto& group = topObject.AddComponent<engine::CanvasGroup>();
    // The group sits on Top and reaches down to the dimmer, so a press at 550 now falls through to
    // the button on the lower canvas.
    group.blocksRaycasts = false;
    click(Vec2(550.0f, 250.0f));
    EXPECT_EQ(clicks, 2);
    under.AddComponent<engine::CanvasGroup>().interactable = false;
    click(Vec2(550.0f, 250.0f));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button.IsInteractable());
}

TEST_F(PointerEvents, TogglesFlipAndSlidersFollowTheFinger) {
    engine::SceneObject& t = Box(*canvasObject, "Toggle", Vec2(0.5f), Vec2(-300.0f, 0.0f), Vec2(50.0f));
    auto& toggle = t.AddComponent<engine::Toggle>();
    std::vector<bool> changes;
    toggle.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    for (int i = 0; i < 2; ++i) {
        Press(1, PointerPhase::Down, Vec2(200.0f, 250.0f));
        Press(1, PointerPhase::Up, Vec2(200.0f, 250.0f));
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // The slider spans x 400 to 800, so a press at 500 gives (500 - 400) / 400 = 0.25 of the
    // range. 900 lies beyond the end and is held at 10, and the up at the same place reports no
    // further change.
    engine::SceneObject& s = Box(*canvasObject, "Slider", Vec2(0.5f), Vec2(100.0f, 0.0f), Vec2(400.0f, 40.0f));
    auto& slider = s.AddComponent<engine::Slider>();
    slider.minValue = 0.0f;
    slider.maxValue = 10.0f;
    slider.wholeNumbers = true;
    engine::SceneObject& fill = s.CreateChild("Fill");
    slider.fillRect = &fill.AddComponent<engine::RectTransform>();
    std::vector<float> values;
    slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
    Press(2, PointerPhase::Down, Vec2(500.0f, 250.0f));  // a quarter along: 2.5, rounded
    Press(2, PointerPhase::Move, Vec2(900.0f, 250.0f));  // past the end
    Press(2, PointerPhase::Up, Vec2(900.0f, 250.0f));
    EXPECT_EQ(values, (std::vector<float>{3.0f, 10.0f}));
    EXPECT_FLOAT_EQ(slider.fillRect->anchorMax.x, 1.0f);
}

}  // namespace

namespace {

TEST_F(PointerEvents, ATargetDestroyedUnderAFingerIsLetGo) {
    Recorded(Box(*canvasObject, "Gone", Vec2(0.5f), Vec2(0.0f), Vec2(100.0f)));
    Press(1, PointerPhase::Down, Vec2(500.0f, 250.0f));
    runtime.DestroyImmediate(*canvasObject->Children().front());
    // Drops the enter and down from before, so an entry found at the end could only have come
    // after the object was gone.
    log.clear();
    EXPECT_NO_FATAL_FAILURE(Press(1, PointerPhase::Move, Vec2(600.0f, 250.0f)));
    Press(1, PointerPhase::Up, Vec2(600.0f, 250.0f));
    EXPECT_TRUE(log.empty());
}

}  // namespace
