/*
 * Drives screen navigation on a test canvas and checks which screen is up, how its animation moves
 * it and what the back stack holds. The screens are built first, then a manager gets named
 * transitions between them, and one frame runs before anything is read, because the opening
 * screens are settled in it. From then on NavigateTo and Back change the stack and the time scale
 * at once, while position, alpha and blur follow frame by frame. Frame counts are picked around an
 * animation of 30 frames, half a second at the default step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "game/ui/MenuScreen.h"
#include "game/ui/NavigationManager.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vec2;
using namespace Scripts::UI::Navigation;

struct Navigation : UiFixture {
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
    template <class T = AnimatedNavigationScreen>
    T& Screen(const std::string& name, bool isDefault) {
        engine::SceneObject& o = Box(*canvasObject, name, Vec2(0.5f), Vec2(0.0f), Vec2(400.0f, 300.0f), false);
        T& s = o.AddComponent<T>();
        // Has to be set before the first frame, when the manager decides which screens start
        // shown.
        s.IsDefault = isDefault;
        return s;
    }
};

TEST_F(Navigation, MovesAlongTransitionsAndBackWithTheAnimationsReversed) {
    AnimatedNavigationScreen& a = Screen("A", true);
    AnimatedNavigationScreen& b = Screen("B", false);
    auto slide = std::make_shared<NavigationAnimation>();
    slide->AnimatePosition = true;
    slide->AnimateScale = false;
    slide->PositionDelta = Vec2(1.0f, 0.0f);
    slide->Ease = engine::Easing::Linear;
    b.ShowAnimation = slide;
    auto& nav = canvasObject->AddComponent<NavigationManager>();
    nav.Transitions = {{"AToB", &a, &b}};
    Frames(1);
    EXPECT_TRUE(a.IsShown());
    EXPECT_FALSE(b.IsShown()) << "only default screens are up at start";

    nav.NavigateTo("AToB");
    EXPECT_TRUE(b.IsShown());
    EXPECT_FALSE(b.CanvasGroup->interactable) << "input is blocked while the screen animates";
    // One frame of 30 leaves 29/30 of the way to go, so x is about -966.7 on a canvas 1000 wide.
    Frames(1);
    // Enters from one canvas width to the left.
    EXPECT_NEAR(b.Rect->anchoredPosition.x, -1000.0f * (1.0f - 1.0f / 30.0f), 1.0f);
    nav.NavigateTo("AToB");  // already there: nothing
    EXPECT_EQ(nav.BackStack().size(), 1u);
    // With the frame above this makes 32, past the 30 the slide needs, so A is hidden and B takes
    // input again.
    Frames(31);
    EXPECT_FALSE(a.IsShown());
    EXPECT_TRUE(b.CanvasGroup->interactable);
    EXPECT_FLOAT_EQ(b.Rect->anchoredPosition.x, 0.0f);

    nav.Back();
    EXPECT_TRUE(nav.BackStack().empty());
    Frames(1);
    // B leaves with its show animation backwards: sliding out to the left, A fades back in with
    // its hide animation reversed (alpha = 1 - progress, progress going 1 -> 0).
    EXPECT_LT(b.Rect->anchoredPosition.x, 0.0f);
    // Going back runs progress down from 1, so one frame in it is 29/30, about 0.967.
    EXPECT_GT(b.Progress(), 0.9f);
    EXPECT_TRUE(a.IsShown());
    Frames(31);
    EXPECT_FALSE(b.IsShown());
    EXPECT_FLOAT_EQ(a.CanvasGroup->alpha, 1.0f);

    // Emptied first so that the two messages can only come from the two calls below.
    engine::Log::Instance().Clear();
    nav.Back();
    nav.NavigateTo("Nowhere");
    EXPECT_TRUE(engine::Log::Instance().Contains(engine::LogLevel::Warning, "The UI navigation backstack is empty!"));
    EXPECT_TRUE(engine::Log::Instance().Contains(engine::LogLevel::Info, "Transition Nowhere not found!"));
}

TEST_F(Navigation, TheMenuStopsTheGameUntilItHasFinishedHidingAndDrivesTheBlur) {
    AnimatedNavigationScreen& riding = Screen("Riding", true);
    MenuScreen& menu = Screen<MenuScreen>("Menu", false);
    std::vector<float> blur;
    menu._blurVolume = [&](float s) { blur.push_back(s); };
    auto& nav = canvasObject->AddComponent<NavigationManager>();
    nav.Transitions = {{"UiToMenu", &riding, &menu}};
    Frames(1);
    nav.NavigateTo("UiToMenu");
    EXPECT_EQ(runtime.GetTime().TimeScale(), 0.0f) << "at once";
    // The animation reaches its end although the time scale is 0, so it cannot be running on
    // scaled time.
    Frames(40);
    ASSERT_FALSE(blur.empty());
    EXPECT_NEAR(blur[0], 1.0f / 30.0f, 1e-4f) << "the blur follows the linear elapsed fraction";
    EXPECT_FLOAT_EQ(blur.back(), 1.0f);
    nav.Back();
    // Half of the 30 frames: the blur is back to about 0.5 and the game is still stopped.
    Frames(15);
    EXPECT_EQ(runtime.GetTime().TimeScale(), 0.0f) << "still hiding";
    EXPECT_NEAR(blur.back(), 0.5f, 0.02f);
    Frames(20);
    EXPECT_EQ(runtime.GetTime().TimeScale(), 1.0f);
    EXPECT_FALSE(menu.IsShown());
    EXPECT_FLOAT_EQ(blur.back(), 0.0f);
}

TEST_F(Navigation, ThePreviewOpensOnTiltOnlyWhereTheDeviceCanTilt) {
    // The stored choice is the same in both passes; only the answer of HasTiltInput decides which
    // screen opens.
    engine::PreferenceStore::Instance().SetInt("ControlsType", 1);
    for (bool tilt : {true, false}) {
        NavigationScreen& touch = Screen<NavigationScreen>("Touch", true);
        NavigationScreen& tiltScreen = Screen<NavigationScreen>("Tilt", false);
        engine::SceneObject& o = canvasObject->CreateChild(tilt ? "WithTilt" : "WithoutTilt");
        auto& nav = o.AddComponent<ControlsPreviewNavigationManager>();
        // The unary plus turns each captureless lambda into a plain function pointer, which gives
        // both branches one type.
        nav.HasTiltInput = tilt ? +[] { return true; } : +[] { return false; };
        nav.Transitions = {{"ToTilt", &touch, &tiltScreen}, {"ToTouch", &tiltScreen, &touch}};
        Frames(1);
        EXPECT_EQ(tiltScreen.IsShown(), tilt);
        EXPECT_EQ(touch.IsShown(), !tilt);
    }
    // The store is shared by the whole process, so the value would otherwise reach later tests.
    engine::PreferenceStore::Instance().DeleteAll();
}

}  // namespace
