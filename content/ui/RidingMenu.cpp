/*
 * Builds the menus laid over the riding controls and the navigation between them. BuildRidingMenu
 * makes the screens on the HUD's canvas, fills the pause panel and the settings rows, and adds
 * NavigationManager last with a table of named transitions. Buttons find that manager when pressed
 * and move by the same ids the table holds, so an id has to be changed in both places. The replays
 * screen exists only when options.keptRides is set. RidingMenu keeps plain pointers to what was
 * built; OnBack and OnGamepadBack use them to turn a back press into a move.
 */
#include "content/ui/RidingMenu.h"

#include <cmath>
#include <cstdio>

#include "content/ui/UiKit.h"
#include "engine/render/RenderQuality.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VectorIcon.h"
#include "game/ui/MenuScreen.h"
#include "game/ui/NavigationManager.h"
#include "game/ui/OptionSelector.h"
#include "game/ui/ControlsTutorial.h"
#include "game/ui/TextButton.h"

namespace Content::Ui {

namespace {

// Phones start at low quality; a desktop at medium.
#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr engine::RenderQuality kDefaultRenderQuality = engine::RenderQuality::Low;
#else
constexpr engine::RenderQuality kDefaultRenderQuality = engine::RenderQuality::Medium;
#endif

}  // namespace


using engine::SceneObject;
using engine::Vec2;
using namespace Scripts::UI::Navigation;

namespace {

// Formats with a fixed number of decimals, so Fixed(2.5, 2) is "2.50". snprintf stays within the
// 32 bytes and cuts off text that is longer.
std::string Fixed(float v, int decimals) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
    return buffer;
}
// Rounds to the nearest whole percent: 0.756 shows as "76 %".
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + " %"; }

// A centred panel on a darkened screen.
SceneObject& ScreenPanel(SceneObject& screen, Vec2 size, const std::string& title) {
    // Called before the panel is added; BuildRidingMenu later takes the screen's first child as
    // the menu's Background, so this order matters.
    Shade(screen);
    return TitledPanel(screen, "Panel", size, title);
}

// A full-screen page of the menu that slides in from the right and back out.
AnimatedNavigationScreen& SlidingScreen(SceneObject& canvas, const std::string& name) {
    SceneObject& screenObject = UiNode(canvas, name);
    RectOf(screenObject).Stretch();
    auto& screen = screenObject.AddComponent<AnimatedNavigationScreen>();
    auto slideIn = std::make_shared<NavigationAnimation>();
    slideIn->AnimatePosition = true;
    slideIn->AnimateScale = false;
    slideIn->PositionDelta = Vec2(-0.25f, 0.0f);
    slideIn->Duration = 0.4f;
    screen.ShowAnimation = slideIn;
    // Copies the animation itself, not the pointer, so the changes below leave ShowAnimation alone
    // while the duration and flags carry over.
    auto slideOut = std::make_shared<NavigationAnimation>(*slideIn);
    slideOut->ToVisible = false;
    slideOut->PositionDelta = Vec2(0.25f, 0.0f);
    screen.HideAnimation = slideOut;
    return screen;
}

// The replays screen slides in from the right like the settings: Back, then the kept rides.
void BuildReplays(RidingMenu& menu, SceneObject& canvas, const RidingMenuOptions& options) {
    auto& screen = SlidingScreen(canvas, "Replays");
    SceneObject& screenObject = screen.Object();
    SceneObject& panel = ScreenPanel(screenObject, Vec2(760.0f, 620.0f), "Replays");
    // The button keeps the canvas pointer and looks for NavigationManager at the press, because
    // that component is added only at the end of BuildRidingMenu.
    engine::SceneObject* canvasObject = &canvas;
    auto& back = MenuButton(panel, "Back", "Back", [canvasObject] {
        if (auto* n = canvasObject->GetComponent<NavigationManager>()) n->Back();
    });
    RectOf(back.Object()).Place(Vec2(0.0f, 1.0f), Vec2(80.0f, -36.0f), Vec2(112.0f, 40.0f));
    if (options.rideAgain) {
        auto& ride = MenuButton(panel, "RideAgain", "Ride", options.rideAgain, Look::kAccent);
        RectOf(ride.Object()).Place(Vec2(1.0f, 1.0f), Vec2(-80.0f, -36.0f), Vec2(112.0f, 40.0f));
    }
    SceneObject& view = UiNode(panel, "List");
    RectOf(view).Stretch(engine::Vec4(32.0f, 24.0f, 32.0f, 76.0f));
    menu.replaysScreen = &screen;
    menu.replaysList = VerticalScroll(view, 4.0f, 8.0f).content;
}

// One button a kept ride, newest first; a line saying so when there is none.
void FillReplays(SceneObject* list, const RidingMenuOptions& options) {
    if (!list) return;
    // Works on a copy of the child list, since destroying a row may alter the live list while it
    // is being walked.
    std::vector<SceneObject*> old(list->Children().begin(), list->Children().end());
    for (SceneObject* row : old) row->GetRuntime().Destroy(*row);
    // Asked anew on each call, so a ride kept since the last opening appears. keptRides must be
    // set; the caller adds the Replays entry only when it is.
    const std::vector<KeptRideEntry> rides = options.keptRides();
    if (rides.empty()) {
        SceneObject& row = UiNode(*list, "None");
        RectOf(row).sizeDelta = Vec2(0.0f, 48.0f);
        Label(row, "Text", "No rides kept yet: every ride you ride is kept here.", 18.0f, engine::TextAlign::Center);
        return;
    }
    for (const KeptRideEntry& ride : rides) {
        // The path is copied, and options is captured by value, because the click comes after the
        // local list of rides is gone.
        const std::filesystem::path file = ride.file;
        auto& button = MenuButton(*list, file.filename().string(), ride.caption, [options, file] { options.watch(file); });
        RectOf(button.Object()).sizeDelta = Vec2(0.0f, 48.0f);
    }
}

// Builds the tutorial screen from the back forward: shade, description, then the tap layer. Each
// layout gets its own pages, which point at controls by their names in hud.elements, so the HUD
// has to be complete first and a renamed control must be renamed here too.
void BuildTutorial(RidingMenu& menu, const RidingHud& hud, const RidingMenuOptions& options) {
    using Scripts::UI::Tutorial::ControlPage;
    using Scripts::UI::Tutorial::ControlText;
    using P = ControlText::Position;
    SceneObject& canvas = *hud.canvasObject;
    SceneObject& root = UiNode(canvas, "Tutorial");
    RectOf(root).Stretch();
    auto& screen = root.AddComponent<AnimatedNavigationScreen>();
    auto fade = std::make_shared<NavigationAnimation>();
    fade->AnimateScale = false;
    fade->Duration = 0.3f;
    screen.ShowAnimation = fade;
    menu.tutorialScreen = &screen;

    SceneObject& overlay = UiNode(root, "Overlay");
    RectOf(overlay).Stretch();
    overlay.AddComponent<engine::Mask>().showMaskGraphic = false;
    // One hole: a circle cut out of a dark shade far larger than the screen, and a light ring.
    SceneObject& hole = UiNode(overlay, "Cutout");
    auto& cut = hole.AddComponent<engine::Mask>();
    cut.inverse = true;
    cut.cornerRadius = 4096.0f;
    cut.showMaskGraphic = false;
    SceneObject& shade = UiNode(hole, "Shade");
    RectOf(shade).sizeDelta = Vec2(8192.0f);
    auto& dark = shade.AddComponent<engine::UiImage>();
    dark.color = engine::Color{0.0f, 0.0f, 0.0f, 0.72f};
    dark.raycastTarget = false;
    SceneObject& ring = UiNode(hole, "Ring");
    RectOf(ring).Stretch();
    auto& r = ring.AddComponent<engine::UiImage>();
    r.circle = true;
    r.color = engine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    r.borderWidth = 3.0f;
    r.borderColor = Look::kAccent;
    r.raycastTarget = false;
    // The hole serves as a template and stays inactive; ControlsTutorial receives it as
    // _cutoutTemplate.
    hole.SetActive(false);

    SceneObject& description = UiNode(root, "Description");
    auto& text = description.AddComponent<engine::Text>();
    text.fontSize = 22.0f;
    text.bold = true;
    text.wrap = true;
    text.align = engine::TextAlign::Center;
    text.color = Look::kText;
    description.AddComponent<ControlText>();

    SceneObject& next = UiNode(root, "Next");
    // Fills the screen and later gets the Button, so a tap anywhere on it calls NextControl;
    // EmptyGraphic adds no image over the picture.
    RectOf(next).Stretch();
    next.AddComponent<engine::EmptyGraphic>();
    SceneObject& hint = UiNode(next, "Hint");
    RectOf(hint).Place(Vec2(0.5f, 1.0f), Vec2(0.0f, -28.0f), Vec2(400.0f, 24.0f));
    auto& h = hint.AddComponent<engine::Text>();
    h.text = "Tap to continue";
    h.fontSize = 15.0f;
    h.align = engine::TextAlign::Center;
    h.color = Look::kDim;

    auto& tutorial = root.AddComponent<Scripts::UI::Tutorial::ControlsTutorial>();
    tutorial.TouchLayout = hud.touchLayout;
    tutorial.TiltLayout = hud.tiltLayout;
    tutorial._cutoutTemplate = &hole;
    tutorial.PauseAudio = options.pauseAudio;
    tutorial.OnFadeInComplete = options.onFadeInComplete;
    auto control = [&hud](const std::string& name) {
        auto it = hud.elements.find(name);
        return it == hud.elements.end() ? nullptr : it->second;
    };
    auto page = [&](const char* text, P where, std::initializer_list<const char*> controls, const std::string& prefix) {
        ControlPage p;
        p._description = text;
        p._descriptionPosition = where;
        for (const char* c : controls) p._controls.push_back(control(prefix + c));
        return p;
    };
    // The empty prefix makes the touch pages and looks up "Pedal"; "Tilt" makes the tilt pages and
    // looks up "TiltPedal". There is no Steer area in the tilt layout, so its steering page points
    // at Pedal.
    for (const std::string prefix : {"", "Tilt"}) {
        const bool tilt = !prefix.empty();
        std::vector<ControlPage> pages;
        if (tilt) {
            pages.push_back(page("Tilt the phone left and right to steer.", P::CENTER, {"Pedal"}, prefix));
            pages.push_back(page("Hold Pedal to ride on, Brake to slow down.", P::RIGHT, {"Pedal"}, prefix));
        } else {
            pages.push_back(page("Put your left thumb down here and slide it to steer.", P::RIGHT, {"Steer"}, prefix));
            pages.push_back(page("Slide up over Pedal to ride on, down over Brake to slow down.", P::RIGHT, {"Pedal"}, prefix));
        }
        pages.push_back(page("The right stick leans the bike and balances it in the air.", P::LEFT, {"Air"}, prefix));
        pages.push_back(page("Hold Jump to crouch, let go to hop: the longer the crouch, the higher.", P::LEFT, {"Jump"}, prefix));
        pages.push_back(page("Tricks for manuals and stoppies, Lock to lock the rear wheel.", P::LEFT, {"Tricks"}, prefix));
        pages.push_back(page("Drag across the top of the screen to look around.", P::BOTTOM, {"Camera"}, prefix));
        pages.push_back(page("Hold the marker button to respawn, set a marker or roll back five seconds.", P::RIGHT, {"Spawn"}, prefix));
        (tilt ? tutorial.TiltLayoutControlPages : tutorial.TouchLayoutControlsPages) = std::move(pages);
    }
    auto* t = &tutorial;
    next.AddComponent<engine::Button>().onClick.AddListener([t] { t->NextControl(); });
    // The tutorial starts from the screen's show event, not at build time, so it begins when the
    // player opens it.
    screen.OnShowStartEvent += [t] { t->StartTutorial(); };
    menu.tutorial = &tutorial;
}

}  // namespace

// An empty back stack means no menu is open, so the press opens one; from the menu or the settings
// it goes one step back. Without a navigation it does nothing.
void RidingMenu::OnBack() const {
    if (!navigation) return;
    if (navigation->BackStack().empty()) {
        navigation->NavigateTo("UiToMenu");
    } else if (navigation->Current() == menuScreen || navigation->Current() == settingsScreen) {
        // The tutorial closes by its own control, not by a back move.
        navigation->Back();
    }
}

// The gamepad's press can close a menu but never open one: with an empty stack it stops here,
// where OnBack would navigate to UiToMenu.
void RidingMenu::OnGamepadBack() const {
    if (navigation && !navigation->BackStack().empty()) OnBack();
}

// Order matters in this function: the replays list must exist before its button captures it,
// MenuManager before Quit and the settings rows that fill its fields, and the screens before the
// transitions that point at them. hud must come with its canvas object and controls set.
RidingMenu BuildRidingMenu(const RidingHud& hud, const RidingMenuOptions& options) {
    const Scripts::UI::ApplicationControls& app = options.app;
    engine::ActivationBatch batch(hud.canvasObject->GetRuntime());
    RidingMenu menu;
    SceneObject& canvas = *hud.canvasObject;
    // The navigation is added last, so the screens (the tutorial among them) have started
    // before it hides the ones that are not shown by default.
    struct Go {
        // Holds only the canvas pointer, so the button callbacks can copy it freely. The manager
        // is looked up on each call, and a press before it exists does nothing.
        SceneObject* canvas;
        void NavigateTo(const std::string& id) const {
            if (auto* n = canvas->GetComponent<NavigationManager>()) n->NavigateTo(id);
        }
        void Back() const {
            if (auto* n = canvas->GetComponent<NavigationManager>()) n->Back();
        }
    } nav{&canvas};

    // Riding: the controls are the default screen.
    auto& hudScreen = hud.controls->AddComponent<NavigationScreen>();
    hudScreen.IsDefault = true;
    menu.hudScreen = &hudScreen;
    SceneObject& menuButton = UiNode(*hud.controls, "MenuButton");
    {
        const HudSettings s;
        // Sits beside the Camera button: at the default sizes its centre is 16 + 72 + 16 = 104 in
        // from the right, so the disc spans 80 to 128, 16 clear of Camera's 16 to 64.
        RectOf(menuButton).Place(Vec2(1.0f, 1.0f), Vec2(-(s.margin + s.smallButton * 1.5f + 16.0f), -(s.margin + s.smallButton * 0.5f)),
                                 Vec2(s.smallButton));
        auto& disc = menuButton.AddComponent<engine::UiImage>();
        disc.circle = true;
        disc.color = engine::Color{0.08f, 0.10f, 0.12f, 0.45f};
        disc.borderWidth = 1.5f;
        disc.borderColor = engine::Color{1.0f, 1.0f, 1.0f, 0.55f};
        SceneObject& icon = UiNode(menuButton, "Icon");
        RectOf(icon).Stretch(engine::Vec4(s.smallButton * 0.25f));
        auto& v = icon.AddComponent<engine::VectorIcon>();
        v.shape = engine::IconShape::Gear;
        v.color = engine::Color{1.0f, 1.0f, 1.0f, 0.92f};
        v.raycastTarget = false;
        menuButton.AddComponent<engine::Button>().onClick.AddListener([nav] { nav.NavigateTo("UiToMenu"); });
    }
    menu.menuButton = &menuButton;

    // The paused menu.
    SceneObject& menuObject = UiNode(canvas, "Menu");
    RectOf(menuObject).Stretch();
    auto& menuScreen = menuObject.AddComponent<MenuScreen>();
    const bool replays = static_cast<bool>(options.keptRides);
    // The extra 64 of height, 416 against 352, is one step of menuEntry, so the margin below Quit
    // is 39 with or without the Replays entry.
    SceneObject& menuPanel = ScreenPanel(menuObject, Vec2(340.0f, replays ? 416.0f : 352.0f), "Paused");
    menuScreen.Background = menuObject.Children().front();
    auto grow = std::make_shared<NavigationAnimation>();
    grow->ScaleStartMult = 0.92f;
    grow->Duration = 0.35f;
    menuScreen.ShowAnimation = grow;
    auto shrink = std::make_shared<NavigationAnimation>(*grow);
    shrink->ToVisible = false;
    // The copy still holds grow's 0.92 as its start, so the start is set back to full size and
    // 0.92 becomes the end.
    shrink->ScaleStartMult = 1.0f;
    shrink->ScaleEndMult = 0.92f;
    menuScreen.HideAnimation = shrink;
    menuScreen._blurVolume = options.blur;
    menu.menuScreen = &menuScreen;

    // The settings, sliding in from the right.
    auto& settingsScreen = SlidingScreen(canvas, "Settings");
    SceneObject& settingsObject = settingsScreen.Object();
    menu.settingsScreen = &settingsScreen;

    float y = -96.0f;
    // y is captured by reference and drops by 64 with each call, so the order of the calls is the
    // order on the panel: centres at -96, -160, -224 and on. Buttons are 50 high, which leaves 14
    // between them.
    auto menuEntry = [&](const char* name, const char* text, std::function<void()> onClick, const engine::Color& fill) {
        auto& b = MenuButton(menuPanel, name, text, std::move(onClick), fill);
        RectOf(b.Object()).Place(Vec2(0.5f, 1.0f), Vec2(0.0f, y), Vec2(260.0f, 50.0f));
        y -= 64.0f;
    };
    menuEntry("Resume", "Resume", [nav] { nav.Back(); }, Look::kAccent);
    menuEntry("SettingsButton", "Settings", [nav] { nav.NavigateTo("MenuToSettings"); }, Look::kButton);
    menuEntry("TutorialButton", "Controls tutorial", [nav] { nav.NavigateTo("MenuToTutorial"); }, Look::kButton);
    if (replays) {
        // Has to run first, as it sets menu.replaysList. The click lambda then copies that
        // pointer, since menu is a local that is returned by value.
        BuildReplays(menu, canvas, options);
        SceneObject* list = menu.replaysList;
        menuEntry("ReplaysButton", "Replays", [nav, list, options] {
            // Refilled before the move, so the list is current as the screen slides in.
            FillReplays(list, options);
            nav.NavigateTo("MenuToReplays");
        }, Look::kButton);
    }

    SceneObject& settingsPanel = ScreenPanel(settingsObject, Vec2(760.0f, 620.0f), "Settings");
    auto& back = MenuButton(settingsPanel, "Back", "Back", [nav] { nav.Back(); });
    RectOf(back.Object()).Place(Vec2(0.0f, 1.0f), Vec2(80.0f, -36.0f), Vec2(112.0f, 40.0f));
    SceneObject& view = UiNode(settingsPanel, "List");
    RectOf(view).Stretch(engine::Vec4(32.0f, 24.0f, 32.0f, 76.0f));
    ScrollList list = VerticalScroll(view, 4.0f, 8.0f);
    SceneObject& rows = *list.content;

    // On the canvas, which stays active: the settings load when the scene starts, menu shown or not.
    auto& manager = canvas.AddComponent<Scripts::UI::MenuManager>();
    manager.Application = app;
    // Added only now, because it needs the manager, yet it still lands at the bottom of the panel
    // through the shared y. The captured reference is to the component, not to a local, so it
    // holds as long as the canvas keeps that component.
    menuEntry("Quit", "Quit", [&manager] { manager.Exit(); }, engine::Color{0.45f, 0.16f, 0.14f, 1.0f});

    SectionTitle(rows, "Picture");
    manager.RenderQualitySelector = &SelectorIn(SettingRow(rows, "RenderQuality", "Quality"), {"Low", "Medium", "High"});
    manager.DefaultRenderQuality = static_cast<int>(kDefaultRenderQuality);
    manager.RenderQualityForThisRun = options.renderQuality;
    // The range starts at 0.25, so the scale can be chosen from 25 % to 100 % and does not reach
    // zero.
    manager.ScreenResolutionSelector = &SliderIn(SettingRow(rows, "ScreenResolution", "Render scale"), 0.25f, 1.0f, false, Percent);
    manager.TextureResolutionSelector = &SelectorIn(SettingRow(rows, "TextureResolution", "Textures"), {"Full", "Half", "Quarter"});
    manager.TargetFPSDropdown = &SelectorIn(SettingRow(rows, "TargetFPS", "Frame rate"), {"30 fps", "60 fps", "90 fps", "120 fps"});
    SceneObject& grass = SettingRow(rows, "GrassDensity", "Grass");
    // The formatter rounds the shown text only: 3.6 reads "4" while the value itself is left
    // alone.
    manager.GrassDensitySelector = &SliderIn(grass, 0.0f, 10.0f, false, [](float v) { return Fixed(v, 0); });

    SectionTitle(rows, "Controls");
    SceneObject& typeRow = SettingRow(rows, "ControlsType", "Steering");
    auto& type = SelectorIn(typeRow, {"Touch sticks", "Tilt"});
    // The option index is the controls type: 0 touch, 1 tilt, the numbers BuildRidingHud takes.
    // Reordering the options would swap their meaning.
    type.OnOptionChange += [&manager](int v) { manager.SetControlType(v); };
    manager.ControlTypeSelector = &type;
    menu.controlTypeRow = &typeRow;
    manager.TiltSensitivitySelector = &SliderIn(SettingRow(rows, "TiltSensitivity", "Tilt sensitivity"), 1.0f, 15.0f, false,
                                                [](float v) { return Fixed(v, 1); });
    // Two decimals, since the whole range is 0.5 wide and one decimal would show just six
    // different values.
    manager.TiltDeadzoneSelector = &SliderIn(SettingRow(rows, "TiltDeadzone", "Tilt dead zone"), 0.0f, 0.5f, false,
                                             [](float v) { return Fixed(v, 2); });
    manager.GamepadSensitivitySlider = &SliderIn(SettingRow(rows, "StickSensitivity", "Stick sensitivity"), 1.0f, 15.0f,
                                                 false, [](float v) { return Fixed(v, 1); });
    manager.GamepadDeadzoneSelector = &SliderIn(SettingRow(rows, "StickDeadzone", "Stick dead zone"), 0.0f, 0.5f, false,
                                                [](float v) { return Fixed(v, 2); });

    SectionTitle(rows, "Sound");
    manager.MasterVolumeSlider = &SliderIn(SettingRow(rows, "MasterVolume", "Master"), 0.0f, 1.0f, false, Percent);
    manager.BikeVolumeSlider = &SliderIn(SettingRow(rows, "BikeVolume", "Bike"), 0.0f, 1.0f, false, Percent);
    manager.EnvironmentVolumeSlider = &SliderIn(SettingRow(rows, "EnvironmentVolume", "Environment"), 0.0f, 1.0f, false, Percent);
    manager.RiderVolumeSlider = &SliderIn(SettingRow(rows, "RiderVolume", "Rider"), 0.0f, 1.0f, false, Percent);
    // Same order as the Steering options, touch then tilt, so an index fits both lists.
    manager.ControlLayouts = {hud.touchLayout, hud.tiltLayout};
    menu.settings = &manager;

    BuildTutorial(menu, hud, options);

    auto& navigation = canvas.AddComponent<NavigationManager>();
    // The tutorial opens over what is shown (the controls, or the menu, which keeps the game
    // stopped until it closes).
    navigation.Transitions = {{"UiToMenu", &hudScreen, &menuScreen},
                              {"MenuToSettings", &menuScreen, &settingsScreen},
                              {"UiToTutorial", nullptr, menu.tutorialScreen},
                              {"MenuToTutorial", nullptr, menu.tutorialScreen}};
    if (menu.replaysScreen) navigation.Transitions.push_back({"MenuToReplays", &menuScreen, menu.replaysScreen});
    menu.navigation = &navigation;
    // The callbacks made above hold component pointers or copies, not menu itself, so handing the
    // struct out by value breaks none of them.
    return menu;
}

}  // namespace Content::Ui
