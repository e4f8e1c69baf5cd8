/*
 * Drives the touch sticks, the drag area and the touch button with pointer events and checks both
 * what the player sees (knob position, visibility) and what the input system receives. A test
 * builds its controls, sets their paths and runs a frame so that they are ready; touches then move
 * the controls at once, and the next frame delivers their values to the fixture's log. Clearing
 * that log between steps lets a test count the writes of one step alone.
 */
#include <gtest/gtest.h>

#include "engine/ui/OnScreenButton.h"
#include "game/controls/ButtonOverlayMovableTouchStick.h"
#include "game/controls/MovableTouchStick.h"
#include "game/controls/TouchDrag.h"
#include "game/controls/TouchStick.h"
#include "tests/game/controls/ControlsFixture.h"

namespace {

using engine::PointerPhase;
using engine::Vec2;
using namespace Scripts::UI::Controls;

struct TouchControls : ControlsFixture {
    // A fixed stick: a base 200 units wide with an 80-unit knob (radius 60) at `at`.
    TouchStick& FixedStick(Vec2 at, const std::string& path) {
        // Nothing here hands the base or the radius to the stick, which sits on the knob: it has
        // to work both out from the objects around it.
        engine::SceneObject& base = Element(*canvas, "Base", at, Vec2(200.0f));
        engine::SceneObject& knob = Element(base, "Knob", Vec2(0.0f), Vec2(80.0f));
        auto& stick = knob.AddComponent<TouchStick>();
        stick.action_control = path;
        return stick;
    }
    // A movable stick's touch area (400 x 400) with its base and knob.
    template <class T = MovableTouchStick>
    T& Movable(Vec2 at, const std::string& path) {
        // The area is the one element here with a graphic, so it takes the touches, and the base
        // and knob cannot get in the way of the finger.
        engine::SceneObject& area = Element(*canvas, "Area", at, Vec2(400.0f));
        engine::SceneObject& base = Element(area, "Base", Vec2(0.0f), Vec2(200.0f), false);
        Element(base, "Knob", Vec2(0.0f), Vec2(80.0f), false);
        // Hidden before the stick is added, as it should be until a finger lands.
        base.SetActive(false);
        auto& stick = area.AddComponent<T>();
        stick.action_control = path;
        return stick;
    }
};

TEST_F(TouchControls, FixedStickClampsTheKnobToItsRadiusAndSendsValuesInTheUnitDisc) {
    TouchStick& stick = FixedStick(Vec2(0.0f), "<Gamepad>/leftStick");
    Frame();
    // At 60 units out the knob's edge meets the base's edge: 60 + 40 = 100, half the base's width.
    EXPECT_FLOAT_EQ(stick.radius, 60.0f);
    struct Case {
        Vec2 finger, knob, value;
    };
    // All cases belong to one drag, and each is measured from the stick's centre, not from the
    // case before. For (300, 400) the length is 500, so the knob is scaled by 60 / 500 to (36,
    // 48), and dividing by the radius gives (0.6, 0.8). Inside the radius (30, 40) is kept and
    // sends 40 / 60 = 0.6667 for y.
    const Case cases[] = {
        {{120, 0}, {60, 0}, {1, 0}},      // beyond the radius: held at it
        {{30, 0}, {30, 0}, {0.5f, 0}},    // inside: follows
        {{0, -90}, {0, -60}, {0, -1}},
        {{30, 40}, {30, 40}, {0.5f, 0.6667f}},
        {{300, 400}, {36, 48}, {0.6f, 0.8f}},  // direction kept
    };
    Touch(1, PointerPhase::Down, Vec2(0.0f));
    Frame();
    EXPECT_TRUE(WritesTo("leftStick").empty()) << "a touch that does not move sends nothing";
    for (const Case& c : cases) {
        writes.clear();
        Touch(1, PointerPhase::Move, c.finger);
        Frame();
        EXPECT_NEAR(stick.stickRect->anchoredPosition.x, c.knob.x, 1e-3f);
        EXPECT_NEAR(stick.stickRect->anchoredPosition.y, c.knob.y, 1e-3f);
        auto w = WritesTo("leftStick");
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NEAR(w[0].value.x, c.value.x, 1e-3f);
        EXPECT_NEAR(w[0].value.y, c.value.y, 1e-3f);
        // Clamping each axis by itself would let a diagonal reach past 1; the small margin is for
        // rounding.
        EXPECT_LE(glm::length(w[0].value), 1.0f + 1e-6f);
    }
    writes.clear();
    Touch(1, PointerPhase::Up, Vec2(300, 400));
    Frame();
    auto w = WritesTo("leftStick");
    ASSERT_EQ(w.size(), 1u) << "lifting sends (0, 0) exactly once";
    EXPECT_EQ(w[0].value, Vec2(0.0f));
    EXPECT_EQ(stick.stickRect->anchoredPosition, Vec2(0.0f));
}

TEST_F(TouchControls, MovableStickIsPlacedWhereTheFingerLandsAndHiddenWhenLifted) {
    MovableTouchStick& stick = Movable(Vec2(-500.0f, 0.0f), "<Gamepad>/rightStick");
    Frame();
    EXPECT_FLOAT_EQ(stick.radius, 60.0f);
    EXPECT_FALSE(stick.stickBackground->Object().ActiveSelf());
    Touch(1, PointerPhase::Down, Vec2(-450.0f, 100.0f));
    // Checked before any frame: the base appears as the touch is dispatched, not when input is
    // delivered.
    EXPECT_TRUE(stick.stickBackground->Object().ActiveSelf());
    // Relative to the area's centre: (-450, 100) less (-500, 0).
    EXPECT_EQ(stick.stickBackground->anchoredPosition, Vec2(50.0f, 100.0f));
    // The finger goes 120 units right of where it landed, twice the radius, so the value is held
    // at (1, 0).
    Touch(1, PointerPhase::Move, Vec2(-450.0f + 120.0f, 100.0f));
    Frame();
    auto w = WritesTo("rightStick");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value, Vec2(1.0f, 0.0f));
    writes.clear();
    Touch(1, PointerPhase::Up, Vec2(-330.0f, 100.0f));
    Frame();
    w = WritesTo("rightStick");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value, Vec2(0.0f));
    EXPECT_FALSE(stick.stickBackground->Object().ActiveSelf());
    EXPECT_EQ(stick.stick->anchoredPosition, Vec2(0.0f));
}

TEST_F(TouchControls, OverlayStickPressesOnlyTheFirstButtonUnderTheFingerAndReleasesIt) {
    auto& stick = Movable<ButtonOverlayMovableTouchStick>(Vec2(0.0f), "<Gamepad>/rightStick");
    // Two buttons overlapping at the centre, drawn under the stick's area and not taking pointers.
    engine::SceneObject& first = Element(*canvas, "Up", Vec2(0.0f), Vec2(100.0f), false);
    engine::SceneObject& second = Element(*canvas, "Down", Vec2(30.0f, 0.0f), Vec2(100.0f), false);
    auto& up = first.AddComponent<engine::OnScreenButton>();
    up.controlPath = "<Keyboard>/upArrow";
    auto& down = second.AddComponent<engine::OnScreenButton>();
    down.controlPath = "<Keyboard>/downArrow";
    stick.Buttons = {&up, &down};
    // The buttons are set as the scene sets them, before the stick is created.
    canvas->SetActive(false);
    canvas->SetActive(true);
    Frame();
    // At x = 10 the finger is over both buttons (-50..50 and -20..80), so the order in Buttons
    // decides.
    Touch(1, PointerPhase::Down, Vec2(10.0f, 0.0f));
    Frame();
    ASSERT_EQ(WritesTo("upArrow").size(), 1u);
    EXPECT_EQ(WritesTo("upArrow")[0].value.x, 1.0f);
    EXPECT_TRUE(WritesTo("downArrow").empty());
    EXPECT_TRUE(stick.IsButtonHeld(0));
    writes.clear();
    // The finger lifts outside both buttons and the area, so the release must come from
    // remembering the held button, not from looking under the finger again.
    Touch(1, PointerPhase::Up, Vec2(300.0f, 0.0f));
    Frame();
    ASSERT_EQ(WritesTo("upArrow").size(), 1u);
    EXPECT_EQ(WritesTo("upArrow")[0].value.x, 0.0f);
    EXPECT_FALSE(stick.IsButtonHeld(0));
    // A touch beside both buttons presses none.
    writes.clear();
    // Still inside the 400-unit area, so the stick does get this touch; it only misses the
    // buttons.
    Touch(1, PointerPhase::Down, Vec2(-150.0f, 150.0f));
    Touch(1, PointerPhase::Up, Vec2(-150.0f, 150.0f));
    Frame();
    EXPECT_TRUE(WritesTo("upArrow").empty());
    EXPECT_TRUE(WritesTo("downArrow").empty());
}

TEST_F(TouchControls, DragReportsItsOffsetAsAFractionOfHalfTheScreen) {
    engine::SceneObject& area = canvas->CreateChild("Look");
    area.AddComponent<engine::RectTransform>().Stretch();
    area.AddComponent<engine::EmptyGraphic>();
    auto& drag = area.AddComponent<TouchDrag>();
    drag.action_control = "<CameraMovementDevice>/stick";
    Frame();
    // Each axis is divided by its own half, 960 or 540, and held at 1: 480 / 960 = 0.5 and -270 /
    // 540 = -0.5, while 1040 / 960 and 900 / 540 both end at 1.
    struct Case {
        Vec2 to, value;
    };
    // From the centre of the 1920 x 1080 screen, (960, 540).
    const Case cases[] = {{{480, 0}, {0.5f, 0}}, {{1040, 0}, {1, 0}}, {{-480, -270}, {-0.5f, -0.5f}}, {{0, 900}, {0, 1}}};
    Touch(1, PointerPhase::Down, Vec2(0.0f));
    for (const Case& c : cases) {
        writes.clear();
        Touch(1, PointerPhase::Move, c.to);
        Frame();
        auto w = WritesTo("stick");
        // How many values a frame brings is left open here; the last one is what counts.
        ASSERT_FALSE(w.empty());
        EXPECT_NEAR(w.back().value.x, c.value.x, 1e-6f);
        EXPECT_NEAR(w.back().value.y, c.value.y, 1e-6f);
    }
    writes.clear();
    Touch(1, PointerPhase::Up, Vec2(0, 900));
    Frame();
    ASSERT_FALSE(WritesTo("stick").empty());
    EXPECT_EQ(WritesTo("stick").back().value, Vec2(0.0f));
}

TEST_F(TouchControls, TwoFingersWorkTwoControlsIndependently) {
    TouchStick& left = FixedStick(Vec2(-600.0f, 0.0f), "<Gamepad>/leftStick");
    engine::SceneObject& area = Element(*canvas, "Jump", Vec2(600.0f, 0.0f), Vec2(120.0f));
    auto& jump = area.AddComponent<TouchButton>();
    jump.action_control = "<Keyboard>/q";
    Frame();
    Touch(1, PointerPhase::Down, Vec2(-600.0f, 0.0f));
    Touch(2, PointerPhase::Down, Vec2(600.0f, 0.0f));
    Touch(1, PointerPhase::Move, Vec2(-600.0f, 120.0f));
    // The second finger wanders off its button: the press stays with it until it lifts.
    Touch(2, PointerPhase::Move, Vec2(0.0f, -300.0f));
    Frame();
    // Exactly one write for each control shows that neither finger's events reach the other's
    // control.
    ASSERT_EQ(WritesTo("leftStick").size(), 1u);
    EXPECT_EQ(WritesTo("leftStick")[0].value, Vec2(0.0f, 1.0f));
    ASSERT_EQ(WritesTo("q").size(), 1u);
    EXPECT_EQ(WritesTo("q")[0].value.x, 1.0f);
    writes.clear();
    // Lifted well away from the button, yet it must still release the key, or it would stay
    // pressed.
    Touch(2, PointerPhase::Up, Vec2(0.0f, -300.0f));
    Frame();
    ASSERT_EQ(WritesTo("q").size(), 1u);
    EXPECT_EQ(WritesTo("q")[0].value.x, 0.0f);
    EXPECT_TRUE(WritesTo("leftStick").empty()) << "the stick's finger is still down";
    // The knob stays at the radius, 60 units up for a finger 120 units up, although the other
    // finger has gone.
    EXPECT_EQ(left.stickRect->anchoredPosition, Vec2(0.0f, 60.0f));
    Touch(1, PointerPhase::Up, Vec2(-600.0f, 120.0f));
    Frame();
    ASSERT_EQ(WritesTo("leftStick").size(), 1u);
    EXPECT_EQ(WritesTo("leftStick")[0].value, Vec2(0.0f));
}

TEST_F(TouchControls, AControlWithAnUnknownPathWarnsAndDisablesItself) {
    struct Case {
        std::string path, message;
    };
    const Case cases[] = {
        {"<Gamepad>/noSuchStick", "Could not find a control \"<Gamepad>/noSuchStick\", this TouchButton script will be disabled"},
        {"<Joystick>/trigger", "Could not find a control \"<Joystick>/trigger\", this TouchButton script will be disabled"},
        {"", "Could not find a control path, this TouchButton script will be disabled"},
    };
    for (const Case& c : cases) {
        // Without this a warning from an earlier case could satisfy a later one.
        engine::Log::Instance().Clear();
        engine::SceneObject& o = Element(*canvas, "Bad", Vec2(0.0f), Vec2(100.0f));
        auto& button = o.AddComponent<TouchButton>();
        button.action_control = c.path;
        Frame();
        EXPECT_TRUE(engine::Log::Instance().Contains(engine::LogLevel::Warning, c.message)) << c.path;
        EXPECT_FALSE(button.Enabled());
        // A disabled button must not send anything when touched. The log is not cleared between
        // cases, so a stray write in one would fail the later ones too.
        Touch(1, PointerPhase::Down, Vec2(0.0f));
        Touch(1, PointerPhase::Up, Vec2(0.0f));
        Frame();
        EXPECT_TRUE(writes.empty());
        // The next case puts its button in the same place, so this one must be gone first;
        // `button` and `o` are invalid from here on.
        runtime.DestroyImmediate(o);
    }
}

}  // namespace
