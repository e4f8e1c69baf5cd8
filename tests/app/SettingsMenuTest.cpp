/*
 * Runs the whole game world on a hidden window and checks that settings changed in its menus are
 * stored, take effect and come back at the next launch. SetUpTestSuite makes the one window the
 * tests share; SetUp gives each test an empty preference file, and Launch saves the store, reads
 * it back and builds a new world on it. The tests then act through the menu's controls or through
 * pointer events and advance the game by fixed frames of 1/60 s. Objects reached through a world
 * die at the next Launch, so they must be looked up again after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

#include "app/game/GameWorld.h"
#include "app/session/RidingSession.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Shader.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/ControlsTutorial.h"
#include "game/ui/Dialog.h"
#include "game/ui/InitializationSceneController.h"
#include "game/audio/AudioManager.h"
#include "game/input/BikeInputProvider.h"
#include "game/ui/MenuManager.h"
#include "game/ui/MenuScreen.h"
#include "game/ui/NavigationManager.h"
#include "game/ui/OptionSelector.h"

namespace {

using Scripts::UI::MenuManager;

// The game's world with its menus on a hidden window, its preferences in a file that outlives
// one world, so a second world is the next launch.
class SettingsMenu : public ::testing::Test {
protected:
    // Leaves either s_window or s_skip filled. With no display or a failed window the suite is
    // skipped with the reason rather than failed, because SetUp looks only at s_window.
    static void SetUpTestSuite() {
        std::string reason;
        if (!engine::Window::DisplayAvailable(&reason)) {
            s_skip = reason;
            return;
        }
        // A display can be there and the window still fail to open; that exception becomes the
        // skip reason too.
        try {
            engine::WindowSettings ws;
            ws.hidden = true;
            ws.width = 320;
            ws.height = 180;
            ws.vsync = false;
            s_window = std::make_unique<engine::Window>(ws);
        } catch (const std::exception& e) {
            s_skip = e.what();
        }
    }
    static void TearDownTestSuite() { s_window.reset(); }

    // The context is made current and the GLSL version line set before any test builds a world,
    // since the world's renderer needs both. The early return on a skip leaves _prefs empty.
    void SetUp() override {
        if (!s_window) GTEST_SKIP() << "no window here: " << s_skip;
        s_window->MakeCurrent();
        engine::Shader::SetVersionLine(s_window->GlslVersionLine());
        engine::Log::Instance().SetEcho(false);
        // The process id keeps test programs running side by side apart. Tests of one process
        // share the name, so the file is removed here as well as in TearDown, and each test starts
        // as a fresh install.
        _prefs = std::filesystem::temp_directory_path() / ("loamline-settings-" + std::to_string(::getpid()) + ".json");
        std::filesystem::remove(_prefs);
        engine::PreferenceStore::OpenInstance(_prefs);
    }
    // Googletest calls this after a skipped SetUp too, when _world is still null. The world goes
    // first, while the window and the store it was built on are still open.
    void TearDown() override {
        _world.reset();
        engine::PreferenceStore::Instance().Close();
        std::filesystem::remove(_prefs);
    }

    // A launch: the store saved and read back, a new world, its first frames.
    void Launch(bool startup = false) {
        // The old world ends before the store is saved, so nothing of it runs on while the store
        // is reopened. Flush then also writes what a test has set by hand, which is how bad values
        // get into the file that the new world reads.
        _world.reset();
        engine::PreferenceStore::Instance().Flush();
        engine::PreferenceStore::OpenInstance(_prefs);
        App::GameWorldOptions o;
        o.scene = "Park";
        o.dataFolder = engine::DataFolder::Resolve();
        o.inputOnGameTime = true;
        o.audio = engine::AudioOutput::Silent;
        // The frame rate the game asks for is only noted in _fps, where tests read it; Frames
        // keeps its own 1/60 s. The lambdas hold this, which is sound because the world is a
        // member and ends before the fixture does.
        o.app.SetTargetFrameRate = [this](int fps) { _fps = fps; };
        o.app.TargetFrameRate = [this] { return _fps; };
        o.startup = startup;
        // Copied here, so a test must set the field before it calls Launch.
        o.renderQuality = _renderQualityForThisRun;
        _world = std::make_unique<App::GameWorld>(o);
        _world->SetOutputSize(320, 180);
        Frames(2);
    }
    // A launch that shows the start-up steps first, as the game window does without --scene.
    void LaunchWithStartup() {
        Launch(true);
    }
    // Adding 0.5 rounds to the nearest frame instead of cutting: 0.6 s gives 36.5, so 36 frames,
    // even if the product came out just under 36.
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    // Frames until `done` holds, at most `seconds` of them.
    bool Until(const std::function<bool()>& done, double seconds) {
        // The condition is asked before each frame, so one that already holds costs no frame, and
        // once more at the end, so one that turns true in the last frame still counts. A limit of
        // 30 s is 1800 frames; with 5 ms of sleep in each while there is no ride, the worker gets
        // at least 9 s of real time.
        for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(); ++i) {
            _world->Frame(1.0 / 60.0);
            // The park's layout is made on a worker thread: give it real time.
            if (!_world->HasRide()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Presses and lifts pointer 1 at the middle of the component's rectangle, with no frame in
    // between. The press goes by screen position through the event system instead of calling the
    // button, so the layout must be up to date. The component's object must have a RectTransform.
    void Tap(const engine::Component& c) {
        const engine::Rect r = c.Object().GetComponent<engine::RectTransform>()->ScreenRect();
        const engine::Vec2 at(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        _world->Ui().Events().Dispatch(1, engine::PointerPhase::Down, at, 0.0);
        _world->Ui().Events().Dispatch(1, engine::PointerPhase::Up, at, 0.0);
    }
    // The step is fixed and not taken from a clock, so a slow machine sees the same game time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _world->Frame(1.0 / 60.0);
    }
    // The screen as it is, at a size a person can judge: one frame drawn into a 960 x 540 target
    // and written to the working directory; the window's size comes back after.
    void Shot(const std::string& file) {
        // Each picture costs the game two frames, one at the large size and one back at 320 x 180,
        // so taking one moves time on for whatever is being tested.
        engine::RenderTarget target("screenshot", engine::TargetDescriptor{960, 540, true, true});
        // Read before the size changes and passed back unchanged, so only the pixel size differs
        // in the picture.
        const float dpi = _world->Ui().ScreenDpi();
        _world->GetRenderer().SetOutputTarget(&target);
        _world->Ui().SetScreen(960, 540, dpi);
        _world->Frame(1.0 / 60.0);
        EXPECT_TRUE(_world->GetRenderer().SaveScreenshot(file)) << file;
        _world->SetOutputSize(320, 180);
        _world->Frame(1.0 / 60.0);  // laid out for the window again
    }
    MenuManager& Menu() const { return *_world->Menu().settings; }
    Scripts::Input::BikeInputProvider& BikeInput() const {
        return *_world->Session().BikeObject().GetComponent<Scripts::Input::BikeInputProvider>();
    }
    // Gives the level in decibels, asking whichever mixer is passed for the same parameter name.
    // The value starts at 0 dB, which is unchanged loudness, so a mixer that reported nothing
    // would fail the tests' bound of less than -1 dB.
    float MixerVolume(const engine::AudioMixerPtr& mixer) const {
        float db = 0.0f;
        mixer->GetFloat("MasterVolume", db);
        return db;
    }

    // Shared by the suite, as the reason below is; TearDown ends each world before
    // TearDownTestSuite closes the window.
    static std::unique_ptr<engine::Window> s_window;
    static std::string s_skip;
    std::filesystem::path _prefs;
    std::unique_ptr<App::GameWorld> _world;
    // The last frame rate a world asked for through the callback in Launch.
    int _fps = 0;
    // Negative means no override: the quality then comes from the store or the default.
    int _renderQualityForThisRun = -1;
};

std::unique_ptr<engine::Window> SettingsMenu::s_window;
std::string SettingsMenu::s_skip;

// Works through a table: each row moves one menu control, then checks the store and the running
// game. After a restart the checks run again without the changes, so the values can only come from
// the saved file. Rows build on the ones before, so their order matters.
TEST_F(SettingsMenu, EverySettingIsStoredSurvivesARestartAndTakesEffect) {
    Launch();
    // A fresh install.
    EXPECT_FLOAT_EQ(_world->GetRenderer().RenderScale(), 0.65f);
    // The starting values matter to the rows below: PrevOption takes this limit from 2 to 1, and
    // NextOption takes the controls from touch to tilt.
    EXPECT_EQ(engine::Texture::GlobalMipLimit(), 2);
    EXPECT_EQ(_fps, 60);
    EXPECT_TRUE(_world->Hud().touchLayout->ActiveSelf());
    EXPECT_FALSE(_world->Hud().tiltLayout->ActiveSelf());
    EXPECT_EQ(Menu().RenderQualitySelector->Value(), 1) << "a desktop starts at medium";

    // The two checks run twice, the second time against another world. They must therefore change
    // nothing and must reach the game through _world, Menu() or BikeInput() each time, not through
    // a pointer kept from the first world.
    struct Case {
        const char* key;
        std::function<void(MenuManager&)> change;  // through the menu's control
        std::function<void()> stored;             // what the store then holds
        std::function<void()> effect;             // in the running game, from its next step, and after a restart
    };
    // Taken once and used after the restart too, so the reference has to stay good when Launch
    // opens the store again.
    engine::PreferenceStore& p = engine::PreferenceStore::Instance();
    // Measures what a slider at 0.25 does to the bike mixer before the table runs. The BikeVolume
    // row sets the same 0.25 and must reach the same level, also after the restart, without the
    // test repeating the formula for decibels.
    const float quietDb = [&] {
        Menu().BikeVolumeSlider->value(0.25f);
        return MixerVolume(Scripts::Audio::AudioManager::Instance()->_bikeMixer);
    }();
    const Case cases[] = {
        {"ScreenResolution", [](MenuManager& m) { m.ScreenResolutionSelector->value(0.8f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("ScreenResolution"), 0.8f); },
         [&] { EXPECT_FLOAT_EQ(_world->GetRenderer().RenderScale(), 0.8f); }},
        {"TextureResolution", [](MenuManager& m) { m.TextureResolutionSelector->PrevOption(); },
         [&] { EXPECT_EQ(p.GetInt("TextureResolution"), 1); },
         [&] { EXPECT_EQ(engine::Texture::GlobalMipLimit(), 1); }},
        {"TargetFPS", [](MenuManager& m) { m.TargetFPSDropdown->Value(2); },
         [&] { EXPECT_EQ(p.GetInt("TargetFPS"), 90); },
         [&] {
             EXPECT_EQ(_fps, 90);
             // The store holds the rate, 90, and not the option's index, so after a restart the
             // menu has to find option 2 from 90.
             EXPECT_EQ(Menu().TargetFPSDropdown->Value(), 2);
         }},
        {"TiltSensitivity", [](MenuManager& m) { m.TiltSensitivitySelector->value(9.5f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("TiltSensitivity"), 9.5f); },
         [&] { EXPECT_FLOAT_EQ(BikeInput().SteerSensitivity.Sensitivity, 9.5f); }},
        {"TiltDeadzone", [](MenuManager& m) { m.TiltDeadzoneSelector->value(0.35f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("TiltDeadzone"), 0.35f); },
         [&] { EXPECT_FLOAT_EQ(Menu().TiltDeadzoneSelector->value(), 0.35f); }},
        {"StickDeadzone", [](MenuManager& m) { m.GamepadDeadzoneSelector->value(0.1f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("StickDeadzone"), 0.1f); },
         [&] { EXPECT_FLOAT_EQ(Menu().GamepadDeadzoneSelector->value(), 0.1f); }},
        {"StickSensitivity", [](MenuManager& m) { m.GamepadSensitivitySlider->value(3.0f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("StickSensitivity"), 3.0f); },
         [&] { EXPECT_FLOAT_EQ(BikeInput().BalanceSensitivity.Sensitivity, 3.0f); }},
        {"ControlsType", [](MenuManager& m) { m.ControlTypeSelector->NextOption(); },
         [&] { EXPECT_EQ(p.GetInt("ControlsType"), 1); },
         [&] {
             // Both layouts are checked, since showing one without hiding the other would leave
             // two sets of controls on the screen.
             EXPECT_FALSE(_world->Hud().touchLayout->ActiveSelf());
             EXPECT_TRUE(_world->Hud().tiltLayout->ActiveSelf());
         }},
        {"MasterVolume", [](MenuManager& m) { m.MasterVolumeSlider->value(0.5f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("MasterVolume"), 0.5f); },
         [&] { EXPECT_FLOAT_EQ(Scripts::Audio::AudioManager::Instance()->_defaulMasterVolume, 0.5f); }},
        {"BikeVolume", [](MenuManager& m) { m.BikeVolumeSlider->value(0.25f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("BikeVolume"), 0.25f); },
         [&] {
             EXPECT_FLOAT_EQ(MixerVolume(Scripts::Audio::AudioManager::Instance()->_bikeMixer), quietDb);
             // Without this bound the comparison above would also pass if the slider did nothing
             // and both readings were 0 dB.
             EXPECT_LT(quietDb, -1.0f);
         }},
        {"EnvironmentVolume", [](MenuManager& m) { m.EnvironmentVolumeSlider->value(0.4f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("EnvironmentVolume"), 0.4f); },
         [&] { EXPECT_LT(MixerVolume(Scripts::Audio::AudioManager::Instance()->_environmentMixer), -1.0f); }},
        {"RiderVolume", [](MenuManager& m) { m.RiderVolumeSlider->value(0.4f); },
         [&] { EXPECT_FLOAT_EQ(p.GetFloat("RiderVolume"), 0.4f); },
         [&] { EXPECT_LT(MixerVolume(Scripts::Audio::AudioManager::Instance()->_riderMixer), -1.0f); }},
        {"RenderQuality", [](MenuManager& m) { m.RenderQualitySelector->Value(0); },
         [&] { EXPECT_EQ(p.GetInt("RenderQuality"), 0); },
         [&] {
             // Three values of the low preset stand for the whole of it. The scale of 0.8 comes
             // from the first row, so choosing a preset must not overwrite it.
             const engine::RendererSettings low = engine::QualitySettings(engine::RenderQuality::Low);
             const engine::RendererSettings& now = _world->GetRenderer().Settings();
             EXPECT_EQ(now.grassDistance, low.grassDistance);
             EXPECT_EQ(now.shadowCascades, low.shadowCascades);
             EXPECT_EQ(now.terrainLodDistances, low.terrainLodDistances);
             EXPECT_FLOAT_EQ(_world->GetRenderer().RenderScale(), 0.8f) << "the render scale keeps its own setting";
             EXPECT_EQ(Menu().RenderQualitySelector->Value(), 0);
         }},
        {"GrassDensity", [](MenuManager& m) { m.GrassDensitySelector->value(2.5f); },
         [&] { EXPECT_EQ(p.GetInt("GrassDensity"), 2) << "halves to even"; },
         [&] { EXPECT_NEAR(_world->Terrain()->DetailObjectDensity(), 0.2f, 0.051f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.change(Menu());
        // Asked before any frame runs: moving the control has to write the store at once.
        c.stored();
        Frames(2);  // a riding setting reaches the ride as input, at its next step
        c.effect();
    }
    // All the rows' settings are now in force together, so a setting that undoes another one at
    // start-up shows here.
    Launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("after a restart: ") + c.key);
        c.stored();
        c.effect();
    }
}

// Each value is bad in its own way: above the range, text where a number belongs, an index with no
// option, below the range. The defaults expected are those of a fresh install, such as 0.65 for a
// stored scale of 7.
TEST_F(SettingsMenu, OutOfRangeOrWrongTypedStoredValuesFallBackToTheDefaultsWithAWarning) {
    engine::PreferenceStore& p = engine::PreferenceStore::Instance();
    p.SetFloat("ScreenResolution", 7.0f);
    p.SetString("TargetFPS", "fast");
    p.SetInt("ControlsType", 5);
    p.SetFloat("TiltDeadzone", -3.0f);
    p.SetInt("RenderQuality", 7);
    // Cleared after the values are set, so the warnings found below come from the launch that
    // reads them.
    engine::Log::Instance().Clear();
    Launch();
    EXPECT_EQ(Menu().RenderQualitySelector->Value(), 1);
    EXPECT_EQ(_world->GetRenderer().Settings().grassDistance,
              engine::QualitySettings(engine::RenderQuality::Medium).grassDistance);
    EXPECT_FLOAT_EQ(_world->GetRenderer().RenderScale(), 0.65f);
    EXPECT_EQ(_fps, 60);
    EXPECT_TRUE(_world->Hud().touchLayout->ActiveSelf());
    EXPECT_FLOAT_EQ(Menu().TiltDeadzoneSelector->value(), 0.2f);
    // Each warning has to name its key, so that one warning cannot stand for several bad values.
    for (const char* key : {"ScreenResolution", "TargetFPS", "ControlsType", "TiltDeadzone", "RenderQuality"}) {
        EXPECT_TRUE(engine::Log::Instance().Contains(engine::LogLevel::Warning, key)) << key;
    }
}

TEST_F(SettingsMenu, AQualityGivenForOneRunIsShownAndAppliedButNotStored) {
    _renderQualityForThisRun = 2;
    Launch();
    // The selector shows 2, the high preset. Putting it there must not take the path of a player's
    // change, or the key looked for below would have been stored.
    EXPECT_EQ(Menu().RenderQualitySelector->Value(), 2);
    EXPECT_EQ(_world->GetRenderer().Settings().shadowMapSize, engine::QualitySettings(engine::RenderQuality::High).shadowMapSize);
    EXPECT_FALSE(engine::PreferenceStore::Instance().HasKey("RenderQuality"));
    Menu().RenderQualitySelector->Value(0);  // the player's own choice is stored
    EXPECT_EQ(engine::PreferenceStore::Instance().GetInt("RenderQuality"), 0);
}

// Walks ride, menu, settings, menu, ride. Time stops on entering the menu and starts again only on
// leaving it for the ride, not on the way back from the settings.
TEST_F(SettingsMenu, BackFromTheSettingsGoesToTheMenuAndFromTheMenuToRidingRestoringTime) {
    Launch();
    const Content::Ui::RidingMenu& menu = _world->Menu();
    engine::Time& time = _world->GetRuntime().GetTime();
    menu.OnBack();  // Escape while riding
    EXPECT_EQ(time.TimeScale(), 0.0f);
    // Half a second for the screens to change over. The time scale is 0 meanwhile, so whatever
    // moves them has to run on unscaled time.
    Frames(30);
    Shot("menu_blur.png");
    menu.navigation->NavigateTo("MenuToSettings");
    Frames(30);
    EXPECT_TRUE(menu.settingsScreen->IsShown());
    EXPECT_FALSE(menu.menuScreen->IsShown());
    Shot("settings_picture.png");
    auto* list = menu.settingsScreen->Object().GetComponentInChildren<engine::ScrollRect>();
    // An assert and not an expect, because the pointer is used on the next line.
    ASSERT_NE(list, nullptr);
    list->verticalNormalizedPosition(0.0f);  // down to the sound
    Frames(2);
    Shot("settings_sound.png");
    menu.OnGamepadBack();  // the east button
    Frames(30);
    EXPECT_TRUE(menu.menuScreen->IsShown());
    EXPECT_FALSE(menu.settingsScreen->IsShown());
    EXPECT_EQ(time.TimeScale(), 0.0f);
    menu.OnBack();
    Frames(30);
    EXPECT_FALSE(menu.menuScreen->IsShown());
    EXPECT_TRUE(menu.hudScreen->IsShown());
    EXPECT_EQ(time.TimeScale(), 1.0f);
    menu.OnGamepadBack();  // riding: the east button is the wheel lock's, not the menu's
    // An empty back stack shows that the press opened no screen.
    EXPECT_TRUE(menu.navigation->BackStack().empty());
}

// Plays the first launch by taps, from the terms through the changelog, the control type and the
// tutorial to riding, then launches again on the same store and expects none of it to ask for
// input.
TEST_F(SettingsMenu, AFirstLaunchGoesThroughTheStepsAndTheTutorialAndASecondStraightToRiding) {
    LaunchWithStartup();
    // The start-up screens are used through st from here on, so the test stops if they have not
    // been built.
    ASSERT_TRUE(Until([&] { return _world->Startup().controller != nullptr; }, 1.0));
    const Content::Ui::StartupScreens& st = _world->Startup();
    ASSERT_TRUE(Until([&] { return st.terms->Object().ActiveSelf(); }, 1.0));
    Seconds(0.6);
    st.termsScroll->verticalNormalizedPosition(0.0f);  // read to the end
    Frames(2);
    Tap(*st.terms->AcceptButton);
    ASSERT_TRUE(Until([&] { return st.changelog->Object().ActiveSelf(); }, 2.0));
    Seconds(0.6);
    Shot("startup_changelog.png");
    // Longer than its view: read to the end too.
    st.changelog->Object().GetComponentInChildren<engine::ScrollRect>()->verticalNormalizedPosition(0.0f);
    Frames(2);
    Tap(*st.changelog->AcceptButton);
    ASSERT_TRUE(Until([&] { return st.controlTypeChooser->ActiveSelf(); }, 2.0));
    Seconds(0.6);
    // The Tilt button picks the type and Confirm closes the step. The pick shows later as the tilt
    // layout in the ride and as 1 in the store.
    Tap(*st.controlTypeChooser->FindChild("Tilt")->GetComponent<engine::Button>());
    Tap(*st.controlTypeChooser->FindChild("Confirm")->GetComponent<engine::Button>());
    // Loading, then the park; the tutorial opens once the ride has faded in.
    ASSERT_TRUE(Until([&] { return _world->HasRide(); }, 30.0));
    const Content::Ui::RidingMenu& menu = _world->Menu();
    ASSERT_NE(menu.tutorial, nullptr);
    // The page index is negative until the tutorial opens; 0 is its first page.
    ASSERT_TRUE(Until([&] { return menu.tutorial->ActualControl() >= 0; }, 10.0));
    EXPECT_TRUE(menu.tutorialScreen->IsShown());
    engine::Time& time = _world->GetRuntime().GetTime();
    EXPECT_EQ(time.TimeScale(), 0.0f) << "the tutorial stops the game";
    EXPECT_TRUE(_world->Hud().tiltLayout->ActiveSelf()) << "the chosen type's controls are shown";
    EXPECT_EQ(menu.tutorial->ActualControl(), 0);
    auto& next = *menu.tutorialScreen->Object().FindChild("Next")->GetComponent<engine::Button>();
    const size_t pages = menu.tutorial->SelectedPages().size();
    Seconds(0.6);
    Tap(next);
    // No frame lies between the two taps, so the second lands during the animation. The index must
    // go from 0 to 1 and not to 2.
    Tap(next);  // while the holes animate: ignored
    EXPECT_EQ(menu.tutorial->ActualControl(), 1);
    // Starts at 1 because one tap has already counted: with 4 pages, three more follow, and the
    // last of them closes the tutorial. The wait before each tap outlasts the animation, which
    // would swallow it.
    for (size_t i = 1; i < pages; ++i) {
        Seconds(0.6);
        Tap(next);
    }
    Seconds(0.5);
    EXPECT_FALSE(menu.tutorialScreen->IsShown());
    EXPECT_EQ(time.TimeScale(), 1.0f) << "riding";
    engine::PreferenceStore& p = engine::PreferenceStore::Instance();
    EXPECT_EQ(p.GetInt("LicenseAccepted"), 1);
    EXPECT_EQ(p.GetString("LastSeenChangelogVersion"), LOAMLINE_VERSION);
    // The default of -1 tells a type that was stored from a key that is absent.
    EXPECT_EQ(p.GetInt("ControlsType", -1), 1);
    EXPECT_EQ(p.GetInt("ControlsTutorialCompleted"), 1);

    // The next launch only fades through the steps to riding, without the tutorial.
    LaunchWithStartup();
    // 18 frames in, early enough for the picture to catch the fade.
    Seconds(0.3);
    Shot("second_launch_fade.png");
    ASSERT_TRUE(Until([&] { return _world->HasRide(); }, 30.0));
    // Leaves time after the ride appears for a tutorial to open, so finding none below means
    // something.
    Seconds(4.0);
    Shot("second_launch_riding.png");
    // Asked through _world again, since time, menu and st belong to the first launch's world,
    // which is gone.
    EXPECT_EQ(_world->GetRuntime().GetTime().TimeScale(), 1.0f);
    EXPECT_FALSE(_world->Menu().tutorialScreen->IsShown());
    EXPECT_TRUE(_world->Hud().tiltLayout->ActiveSelf());
}

}  // namespace
