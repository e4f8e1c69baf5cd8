/*
 * Plays the startup screens as a user would, with taps, drags and frames of game time, then reads
 * the outcome from the preference store and two callbacks. Build comes first in each screen test:
 * it empties the store and creates the screens, and a test that needs stored choices writes them
 * before running a frame. Time passes only through Seconds and DragUp, so the checks between them
 * see what a tap did at once. The last test needs no screens and feeds text straight to the
 * changelog parser.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "content/ui/StartupScreens.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/Time.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ui/ChangelogScreen.h"
#include "game/ui/Dialog.h"
#include "game/ui/InitializationSceneController.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::PointerPhase;
using engine::Vec2;

struct Startup : UiFixture {
    // The screens' callbacks set the two flags through a captured this, so the fixture must
    // outlive the screens.
    Content::Ui::StartupScreens s;
    bool finished = false;
    bool quit = false;

    // Wipes every stored preference, so values a test wants in place must be set after this call.
    // An empty version leaves the controller's own AppVersion as it is.
    void Build(const std::string& version = "") {
        engine::PreferenceStore::Instance().DeleteAll();
        ui.LoadFonts(engine::DataFolder::Resolve());
        Content::Ui::StartupOptions o;
        o.dataFolder = engine::DataFolder::Resolve();
        o.finished = [this] { finished = true; };
        o.quit = [this] { quit = true; };
        s = Content::Ui::BuildStartupScreens(scene, o);
        if (!version.empty()) s.controller->AppVersion = version;
    }
    void Seconds(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame instead of cutting down: 0.6 s gives 36.5,
        // hence 36 frames, even if the product lands just under 36.
        for (int i = 0, n = static_cast<int>(seconds * 60.0 + 0.5); i < n; ++i) runtime.Frame(1.0 / 60.0);
    }
    Vec2 Centre(engine::Component& c) {
        const engine::Rect r = c.Object().GetComponent<engine::RectTransform>()->ScreenRect();
        return Vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    }
    // Sends press and release at one point with no frame between. Whatever needs time, such as a
    // fade, moves only once the caller runs Seconds.
    void Tap(engine::Component& c) {
        const Vec2 at = Centre(c);
        Press(1, PointerPhase::Down, at);
        Press(1, PointerPhase::Up, at);
    }
    // Spreads the drag over ten frames: 300 pixels become ten moves of 30. The closing second
    // gives the content time to come to rest before the caller looks at it.
    void DragUp(engine::ScrollRect& scroll, float pixels) {
        const Vec2 at = Centre(scroll);
        Press(2, PointerPhase::Down, at);
        for (int i = 1; i <= 10; ++i) {
            Press(2, PointerPhase::Move, at + Vec2(0.0f, pixels * static_cast<float>(i) / 10.0f));
            runtime.Frame(1.0 / 60.0);
        }
        Press(2, PointerPhase::Up, at + Vec2(0.0f, pixels));
        Seconds(1.0);
    }
    engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Instance(); }
};

TEST_F(Startup, FirstLaunchGoesThroughTermsChangelogAndControlTypeAndStoresTheChoices) {
    Build("0.1.0");
    Seconds(0.6);
    ASSERT_TRUE(s.terms->Object().ActiveSelf());
    // The terms' text scrolls: accept stays locked until it has been read to the end.
    EXPECT_FALSE(s.terms->AcceptButton->interactable());
    // A tap on the locked button must leave the stored value untouched, which the default of 0
    // shows.
    Tap(*s.terms->AcceptButton);
    Seconds(0.2);
    EXPECT_EQ(Prefs().GetInt("LicenseAccepted", 0), 0);
    // Stops at the first drag that unlocks the button and gives up after six, so a text that
    // cannot be read to its end fails the test instead of hanging it.
    for (int i = 0; i < 6 && !s.terms->AcceptButton->interactable(); ++i) DragUp(*s.termsScroll, 300.0f);
    EXPECT_TRUE(s.terms->AcceptButton->interactable());
    Tap(*s.terms->AcceptButton);
    // No frame has run since the tap, so the choice is stored by the tap itself and not by the
    // fade that follows.
    EXPECT_EQ(Prefs().GetInt("LicenseAccepted", 0), 1);
    Seconds(1.1);  // out, in
    EXPECT_FALSE(s.terms->Object().ActiveSelf());
    ASSERT_TRUE(s.changelog->Object().ActiveSelf());
    ASSERT_GE(s.changelogCards->Cards().size(), 1u);
    auto labels = s.changelogCards->Cards()[0]->GetComponentsInChildren<engine::Text>(true);
    EXPECT_EQ(labels[0]->text, "0.1.0");
    Seconds(0.1);
    Tap(*s.changelog->AcceptButton);
    EXPECT_EQ(Prefs().GetString("LastSeenChangelogVersion", ""), "0.1.0");
    Seconds(1.1);
    ASSERT_TRUE(s.controlTypeChooser->ActiveSelf());
    s.controller->SelectControlType(1);
    Seconds(0.5);
    EXPECT_FALSE(finished) << "a pick alone does not move on";
    // The default of -1 tells "nothing stored" apart from control type 0.
    EXPECT_EQ(Prefs().GetInt("ControlsType", -1), -1);
    s.controller->SaveControlType();
    Seconds(0.1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(Prefs().GetInt("ControlsType", -1), 1);
    EXPECT_FALSE(quit);
}

TEST_F(Startup, ASettledLaunchOnlyFadesAndAMalformedStoredVersionShowsTheChangelog) {
    struct Case {
        std::string stored;
        bool changelog;
    };
    // With the app at 1.2.3, an equal stored version skips the changelog. A version with two
    // parts, or with a letter for a number, counts as not seen.
    for (const Case& c : {Case{"1.2.3", false}, Case{"1.2", true}, Case{"1.x.3", true}}) {
        Build("1.2.3");
        Prefs().SetInt("LicenseAccepted", 1);
        Prefs().SetString("LastSeenChangelogVersion", c.stored);
        Prefs().SetInt("ControlsType", 0);
        Seconds(1.1);
        EXPECT_FALSE(s.terms->Object().ActiveSelf());
        EXPECT_EQ(s.changelog->Object().ActiveSelf(), c.changelog) << c.stored;
        if (!c.changelog) {
            // 1.1 s and 1.3 s make 2.4 s, just short of the five half-second steps. Another 0.4 s
            // gives 2.8 s, safely past them.
            Seconds(1.3);
            EXPECT_FALSE(finished);
            Seconds(0.4);  // each fade and wait ends a frame or two after its time
            EXPECT_TRUE(finished) << "in, out, in, out, in: 2.5 s";
        }
        // All cases share the fixture's runtime and flags, so the old canvas and the finished flag
        // must be cleared before the next Build.
        runtime.Destroy(*s.canvasObject);
        finished = false;
    }
}

TEST_F(Startup, DecliningTheTermsQuitsAndStoresNothing) {
    Build("0.1.0");
    Seconds(0.6);
    Tap(*s.terms->CancelButton);
    EXPECT_TRUE(quit);
    // HasKey is stricter than reading the value: a stored 0 would fail here too.
    EXPECT_FALSE(Prefs().HasKey("LicenseAccepted"));
}

TEST(ChangelogFile, EntriesAreFoundInFileOrderAndARepeatedVersionShowsNone) {
    using Scripts::UI::ChangelogScreen;
    // A header needs a version at the start of its line, and its body runs to the closing brace.
    // Blank lines at the end of a body are dropped, while one at its start is kept, as the second
    // entry shows.
    auto e = ChangelogScreen::Parse("intro 2 lines\n1.0.0 - May: {\n- a\n- b\n\n}\nnot a version\n1.2.10: x {\n\n- c\n}");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->size(), 2u);
    EXPECT_EQ((*e)[0], (std::pair<std::string, std::string>{"1.0.0", "- a\n- b"}));
    EXPECT_EQ((*e)[1], (std::pair<std::string, std::string>{"1.2.10", "\n- c"}));
    EXPECT_FALSE(ChangelogScreen::Parse("1.0.0: {\na\n}\n1.0.0: {\nb\n}"));
    // Text without entries is a success with an empty list, unlike the repeated version above,
    // which gives no list.
    EXPECT_TRUE(ChangelogScreen::Parse("nothing here")->empty());
    // The game's own file parses, and its newest entry is the build's version.
    const auto file = engine::DataFolder(engine::DataFolder::Resolve()).ReadFile(ChangelogScreen::kFileName);
    ASSERT_TRUE(file);
    const auto own = ChangelogScreen::Parse(*file);
    ASSERT_TRUE(own && !own->empty());
    EXPECT_EQ(own->front().first, LOAMLINE_VERSION);
}

}  // namespace
