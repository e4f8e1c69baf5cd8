/*
 * Exercises the menu's building blocks one by one on a test canvas: dialog, option selector, tab
 * drawer, fading group, text button, links and on-screen controls. Each test assembles the objects
 * by hand, sets the component's fields and then runs a frame, so that the component starts with
 * its children and settings in place. Input arrives as pointer presses or queued device values,
 * and the tests read back alpha, active flags, colours or recorded calls. Pointer presses take
 * effect within the call, whereas queued key values are read after a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ui/Dialog.h"
#include "game/ui/GroupTimeoutFade.h"
#include "game/ui/OptionSelector.h"
#include "game/ui/TabDrawer.h"
#include "game/ui/TextButton.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::PointerPhase;
using engine::Vec2;
using namespace Scripts::UI::Components;

struct Components : UiFixture {
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    }
    // Press and release share one pointer id and one point, with no frame between them; callers
    // check the outcome straight after.
    void Tap(Vec2 at) {
        Press(1, PointerPhase::Down, at);
        Press(1, PointerPhase::Up, at);
    }
};

TEST_F(Components, DialogUnlocksAcceptOnlyAfterTheTextWasScrolledToTheEnd) {
    // The view is 200 high: 800 has to be scrolled, 100 fits as it is.
    for (float contentHeight : {800.0f, 100.0f}) {
        engine::SceneObject& d = Box(*canvasObject, "Dialog", Vec2(0.5f), Vec2(0.0f), Vec2(400.0f), false);
        engine::SceneObject& view = Box(d, "Scroll", Vec2(0.5f), Vec2(0.0f, 50.0f), Vec2(300.0f, 200.0f));
        engine::SceneObject& content = view.CreateChild("Text");
        auto& c = content.AddComponent<engine::RectTransform>();
        // Placed 120 off its resting position, so that the check for 0 after the first frame
        // proves the dialog scrolled it to the top.
        c.Place(Vec2(0.0f, 1.0f), Vec2(0.0f, 120.0f), Vec2(300.0f, contentHeight), Vec2(0.0f, 1.0f));
        auto& scroll = view.AddComponent<engine::ScrollRect>();
        scroll.content = &c;
        engine::SceneObject& accept = Box(d, "Accept", Vec2(0.5f), Vec2(0.0f, -150.0f), Vec2(100.0f, 40.0f));
        auto& dialog = d.AddComponent<Dialog>();
        dialog.AcceptButton = &accept.AddComponent<engine::Button>();
        int accepted = 0;
        dialog.AddOnAcceptListener([&] { ++accepted; });
        Frames(1);
        EXPECT_FLOAT_EQ(c.anchoredPosition.y, 0.0f) << "scrolled to the top at start";
        if (contentHeight > 200.0f) {
            EXPECT_FALSE(dialog.AcceptButton->interactable());
            // This point lies on the Accept button, 150 below the canvas centre. The same tap is
            // accepted further down, so here it is the lock that stops it and not a miss.
            Tap(Vec2(500.0f, 100.0f));
            EXPECT_EQ(accepted, 0);
            // The position runs from 1 at the top to 0 at the end. A value just above 0 has to
            // count as the end too.
            scroll.verticalNormalizedPosition(0.0005f);
            Frames(1);
        } else {
            Frames(1);  // short text: the position reads 0 at once
        }
        EXPECT_TRUE(dialog.AcceptButton->interactable());
        scroll.verticalNormalizedPosition(1.0f);
        Frames(1);
        EXPECT_TRUE(dialog.AcceptButton->interactable()) << "once unlocked it stays unlocked";
        Tap(Vec2(500.0f, 100.0f));
        EXPECT_EQ(accepted, 1);
        // The next pass puts its dialog in the same place, so this one must be gone or two Accept
        // buttons would lie under the tap. It also goes before the counter its listener refers to.
        runtime.DestroyImmediate(d);
    }
}

TEST_F(Components, OptionSelectorShowsOneOptionAndCountsFromTheEndWhenInverted) {
    // Item widths are taken from the labels, which need a font to be measured.
    ASSERT_TRUE(ui.LoadFonts(std::string(LOAMLINE_SOURCE_DIR) + "/assets"));
    engine::SceneObject& s = Box(*canvasObject, "Selector", Vec2(0.5f), Vec2(0.0f), Vec2(300.0f, 40.0f), false);
    engine::SceneObject& item = Box(s, "Template", Vec2(0.5f), Vec2(0.0f), Vec2(40.0f, 40.0f), false);
    item.AddComponent<engine::Text>().fontSize = 16.0f;
    auto& selector = s.AddComponent<OptionSelector>();
    selector.Options = {"Full", "Half", "A quarter of the resolution"};
    // Inverted, a value counts from the last item: with three options value 0 is item 2, value 1
    // is item 1 and value 2 is item 0.
    selector.InvertIndices = true;
    std::vector<int> raised;
    selector.OnOptionChange.Add([&](int v) { raised.push_back(v); });
    selector.Value(0);  // before the items exist: shown once they are made
    Frames(1);
    // One flag for each item in list order, true where the item is active.
    auto shown = [&] {
        std::vector<bool> out;
        for (auto* r : selector.Items()) out.push_back(r->Object().ActiveSelf());
        return out;
    };
    ASSERT_EQ(selector.Items().size(), 3u);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(selector.Value(), 0);
    EXPECT_FALSE(item.ActiveSelf());
    // Every item takes the widest label's width.
    EXPECT_GT(selector.Items()[0]->sizeDelta.x, 40.0f);
    EXPECT_FLOAT_EQ(selector.Items()[0]->sizeDelta.x, selector.Items()[2]->sizeDelta.x);
    // Next moves towards the end of the list, which under inversion means a lower value. Value 0
    // is already the last item, so nothing moves and nothing is raised.
    selector.NextOption();  // already at the last item
    EXPECT_EQ(selector.Value(), 0);
    selector.PrevOption();
    EXPECT_EQ(selector.Value(), 1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    selector.Value(1);  // the same value still raises
    // The 0 comes from the call made before the items existed, the first 1 from PrevOption and the
    // second from setting the same value again.
    EXPECT_EQ(raised, (std::vector<int>{0, 1, 1}));
}

// A screen that records how it was shown and hidden.
class RecordingScreen : public Scripts::UI::Navigation::AnimatedNavigationScreen {
public:
    // Not owned, and used without a null check, so it must be set before the first Show or Hide.
    std::vector<std::string>* log = nullptr;
    void Show(bool back) override {
        AnimatedNavigationScreen::Show(back);
        log->push_back("show " + Object().Name() + (back ? " back" : ""));
    }
    void Hide(bool back) override {
        AnimatedNavigationScreen::Hide(back);
        log->push_back("hide " + Object().Name() + (back ? " back" : ""));
    }
};

TEST_F(Components, TabDrawerAnimatesInTheDirectionOfTheMove) {
    std::vector<std::string> log;
    engine::SceneObject& d = Box(*canvasObject, "Drawer", Vec2(0.5f), Vec2(0.0f), Vec2(400.0f), false);
    auto& drawer = d.AddComponent<TabDrawer>();
    for (const char* id : {"audio", "video", "controls"}) {
        engine::SceneObject& page = Box(d, id, Vec2(0.5f), Vec2(0.0f), Vec2(400.0f), false);
        auto& screen = page.AddComponent<RecordingScreen>();
        screen.log = &log;
        screen.IsDefault = std::string(id) == "video";
        drawer.Pages.push_back({id, &screen});
    }
    Frames(1);
    ASSERT_NE(drawer.CurrentPage(), nullptr);
    EXPECT_EQ(drawer.CurrentPage()->Id, "video");
    EXPECT_FALSE(drawer.Pages[0].Screen->IsShown());
    drawer.Open("video");
    drawer.Open("nothing");
    // The log is still empty, so the start did not go through Show or Hide, and neither opening
    // the current page nor an unknown id called them.
    EXPECT_TRUE(log.empty());
    drawer.Open("audio");
    drawer.Open("controls");
    // Direction follows the order in Pages: video (1) to audio (0) is a move back, audio (0) to
    // controls (2) a move forward. The new page is shown before the old one is hidden.
    EXPECT_EQ(log, (std::vector<std::string>{"show audio back", "hide video back", "show controls", "hide audio"}));
}

TEST_F(Components, GroupFadesAfterATimeWithoutUseAndNotWhileInUse) {
    engine::SceneObject& g = Box(*canvasObject, "Group", Vec2(0.5f), Vec2(0.0f), Vec2(100.0f), false);
    auto& group = g.AddComponent<engine::CanvasGroup>();
    auto& fade = g.AddComponent<Scripts::UI::GroupTimeoutFade>();
    Frames(1);
    fade.focus();
    fade.focus();
    // Uses are counted: two focuses less one unfocus leave one, so the 3 s that follow do not
    // start the fade.
    fade.unfocus();
    Frames(180);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f) << "still in use";
    fade.unfocus();
    Frames(115);  // 1.92 s
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    // 130 frames since the last unfocus are about 2.17 s, just past the 2.1 s that timeout and
    // fade take together. The group stays faintly visible at 0.2.
    Frames(15);  // the 2 s timeout and the 0.1 s fade
    EXPECT_FLOAT_EQ(group.alpha, 0.2f);
    fade.focus();
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
}

bool RecordOpen(std::string_view address);
// Kept at namespace scope because the opener is a plain function and cannot capture a local list.
std::vector<std::string> s_opened;
bool RecordOpen(std::string_view address) {
    // Stores its own copy of the text, so an entry stays valid once the viewed characters are
    // gone.
    s_opened.emplace_back(address);
    return true;
}

TEST_F(Components, TextButtonsColourTheirLabelAndLinksOpenWhereTapped) {
    ASSERT_TRUE(ui.LoadFonts(std::string(LOAMLINE_SOURCE_DIR) + "/assets"));
    engine::SceneObject& b = Box(*canvasObject, "Ok", Vec2(0.5f), Vec2(0.0f, 150.0f), Vec2(100.0f, 40.0f));
    engine::SceneObject& labelObject = Box(b, "Label", Vec2(0.5f), Vec2(0.0f), Vec2(100.0f, 40.0f), false);
    auto& label = labelObject.AddComponent<engine::Text>();
    auto& button = b.AddComponent<TextButton>();
    Frames(1);
    EXPECT_EQ(label.color, button.TextEnabledColor);
    // The label changes colour inside this call; no frame is needed.
    button.interactable(false);
    EXPECT_EQ(label.color, button.TextDisabledColor);

    engine::SceneObject& l = Box(*canvasObject, "Terms", Vec2(0.5f), Vec2(0.0f), Vec2(600.0f, 40.0f), false);
    auto& text = l.AddComponent<engine::Text>();
    text.text = R"(Read the <link="https://example.org/terms">terms of use</link> first)";
    text.fontSize = 20.0f;
    // Lets the text itself be hit by the pointer, as the link is opened by a tap on it.
    text.raycastTarget = true;
    l.AddComponent<HyperlinkOpener>();
    HyperlinkOpener::SetOpener(&RecordOpen);
    Frames(1);
    const engine::Rect r = l.GetComponent<engine::RectTransform>()->ScreenRect();
    // Laid out at the size of the text's own rectangle, so the link area comes out relative to
    // that rectangle and needs r.x and r.y added to become a screen point.
    const auto layout = text.Layout(1.0f, r.width, r.height);
    ASSERT_EQ(layout.linkRects.size(), 1u);
    const engine::Rect area = layout.linkRects[0].second;
    // Just inside the left edge, on the text but before the link, so nothing may open.
    Tap(Vec2(r.x + 2.0f, r.y + r.height * 0.5f));
    EXPECT_TRUE(s_opened.empty());
    Tap(Vec2(r.x + area.x + area.width * 0.5f, r.y + area.y + area.height * 0.5f));
    EXPECT_EQ(s_opened, (std::vector<std::string>{"https://example.org/terms"}));
    // The opener is set on the class and would otherwise stay in place for later tests.
    HyperlinkOpener::SetOpener(nullptr);
}

}  // namespace

#include "engine/input/InputSystem.h"
#include "game/ui/ControlsAutoHide.h"

namespace {

TEST_F(Components, ControlsStandAsideForAKeyboardAndComeBackAtATouch) {
    engine::InputSystem& input = engine::InputSystem::Install(runtime, engine::InputSystem::Clock::GameTime);
    // A device of its own, separate from the virtual keyboard of the same name; the test depends
    // on the two being told apart.
    engine::InputDevice& keyboard = input.AddDevice("Keyboard");
    engine::SceneObject& controls = Box(*canvasObject, "Controls", Vec2(0.5f), Vec2(0.0f), Vec2(200.0f));
    auto& group = controls.AddComponent<engine::CanvasGroup>();
    auto& hide = controls.AddComponent<Scripts::UI::ControlsAutoHide>();
    Frames(1);
    // On-screen controls write to the virtual keyboard: that is no reason to hide.
    input.QueueValue(*input.VirtualDevice("Keyboard").FindControl("q"), engine::InputValue::Float(1.0f), 0.0);
    Frames(1);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    // A key on the added keyboard does hide the controls, once a frame has processed the queued
    // value.
    input.QueueValue(*keyboard.FindControl("upArrow"), engine::InputValue::Float(1.0f), 0.0);
    Frames(1);
    EXPECT_FALSE(hide.Shown());
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    // The point is far outside the 200 by 200 controls in the middle, and they return within the
    // call.
    Press(3, PointerPhase::Down, Vec2(10.0f, 10.0f));  // anywhere on the screen
    EXPECT_TRUE(hide.Shown());
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    hide.Toggle();
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    hide.Toggle();
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
}

}  // namespace
