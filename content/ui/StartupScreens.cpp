/*
 * Builds the screens shown before the first ride on a canvas of their own: the terms, the
 * changelog, the steering choice and the version text. Small helpers make the scrolling dialogs
 * and the choice cards, and the main function fills them, then wires them to one controller. The
 * panels start inactive, and the controller receives pointers to them together with the caller's
 * callbacks and the screen fades. Nothing here decides the order of the steps; this code only
 * prepares what the controller works with.
 */
#include "content/ui/StartupScreens.h"

#include "content/ui/UiKit.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DpCanvasScaler.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VectorIcon.h"
#include "game/ui/ChangelogScreen.h"
#include "game/ui/Dialog.h"
#include "game/ui/InitializationSceneController.h"
#include "game/ui/NavigationManager.h"
#include "game/ui/NavigationScreen.h"
#include "game/ui/ScreenFader.h"
#include "game/ui/TextButton.h"

namespace Content::Ui {

using engine::SceneObject;
using engine::Vec2;

namespace {

// Shown as rich text, with bold tags around the headings. The text object that holds it has a
// fixed height of 900 in BuildStartupScreens, so a change in length means checking that number
// too.
const char* const kTerms =
    "<b>Terms of use</b>\n\n"
    "Loamline is a game about riding a mountain bike. Please read these terms before you ride.\n\n"
    "<b>1. The game</b>\n"
    "You may play Loamline for your own enjoyment on any device you own. The park, the bike and "
    "the rider are simulated; nothing in the game is advice about riding a real bicycle. Real "
    "trails are dangerous: wear a helmet, ride within your limits and respect the people around you.\n\n"
    "<b>2. Your settings</b>\n"
    "The game keeps its settings, your choice of controls and the position of your marker on this "
    "device only. Nothing is sent anywhere. Clearing the app's data resets them, and the game will "
    "then ask these questions again.\n\n"
    "<b>3. Playing safely</b>\n"
    "Tilt steering means moving the phone; keep a firm grip and mind your surroundings. Take a "
    "break when your hands or eyes get tired.\n\n"
    "<b>4. No warranty</b>\n"
    "The game is provided as it is, without any warranty. We work to keep it free of faults, but we "
    "cannot promise that it never crashes or loses a setting.\n\n"
    "<b>5. Changes</b>\n"
    "When these terms change, the game shows them again and asks you to accept the new version.\n\n"
    "By choosing Accept you agree to these terms.";

// A dialog on a panel: a scrolling body and the buttons along the bottom. The body's content
// comes back for the caller to fill.
SceneObject& ScrollingDialog(SceneObject& parent, const std::string& name, const std::string& title,
                             Scripts::UI::Components::Dialog*& dialog, engine::ScrollRect*& scroll, bool cancel) {
    SceneObject& panel = TitledPanel(parent, name, Vec2(640.0f, 560.0f), title);
    SceneObject& view = UiNode(panel, "Body");
    // The margins run left, bottom, right, top. The buttons are 48 high and centred 44 above the
    // bottom edge, so they reach up to 68, and the bottom margin of 88 keeps the scrolling text 20
    // clear of them.
    RectOf(view).Stretch(engine::Vec4(32.0f, 88.0f, 32.0f, 72.0f));
    ScrollList list = VerticalScroll(view, 12.0f, 4.0f);
    scroll = list.scroll;
    auto& d = panel.AddComponent<Scripts::UI::Components::Dialog>();
    // The click action is empty because the button is handed to the dialog through AcceptButton;
    // Decline goes the same way through CancelButton.
    auto& accept = MenuButton(panel, "Accept", "Accept", [] {}, Look::kAccent);
    // With a Decline button the two sit at a quarter and three quarters of the width; alone,
    // Accept is centred.
    RectOf(accept.Object()).Place(Vec2(cancel ? 0.75f : 0.5f, 0.0f), Vec2(0.0f, 44.0f), Vec2(220.0f, 48.0f));
    d.AcceptButton = &accept;
    if (cancel) {
        auto& c = MenuButton(panel, "Decline", "Decline", [] {});
        RectOf(c.Object()).Place(Vec2(0.25f, 0.0f), Vec2(0.0f, 44.0f), Vec2(220.0f, 48.0f));
        // Set only when a Decline button was asked for; otherwise the dialog's CancelButton is
        // left as it was constructed.
        d.CancelButton = &c;
    }
    dialog = &d;
    // The panel is hidden before the caller has filled it. The returned content can still be given
    // children while it is inactive.
    panel.SetActive(false);
    return *list.content;
}

// A choice of the chooser: an icon card with a caption, highlighted while it is the one picked.
engine::UiImage& ChoiceCard(SceneObject& parent, const std::string& name, Vec2 anchor, engine::IconShape icon,
                            const std::string& caption, const std::string& detail, std::function<void()> onClick) {
    // Returns the card's image rather than the card, because the caller marks the picked card by
    // recolouring the image's border and can reach the button through the image's object.
    SceneObject& card = UiNode(parent, name);
    RectOf(card).Place(anchor, Vec2(0.0f, 10.0f), Vec2(250.0f, 250.0f));
    auto& image = card.AddComponent<engine::UiImage>();
    image.color = Look::kButton;
    image.cornerRadius = 14.0f;
    // The border has its full width from the start and is merely transparent, so picking a card
    // changes a colour and not the layout.
    image.borderWidth = 3.0f;
    image.borderColor = engine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    SceneObject& iconBox = UiNode(card, "Icon");
    RectOf(iconBox).Place(Vec2(0.5f, 1.0f), Vec2(0.0f, -70.0f), Vec2(72.0f));
    auto& v = iconBox.AddComponent<engine::VectorIcon>();
    v.shape = icon;
    v.color = Look::kText;
    // Keeps the icon from catching the press, which belongs to the button on the card around it.
    v.raycastTarget = false;
    SceneObject& captionBox = UiNode(card, "Caption");
    RectOf(captionBox).Place(Vec2(0.5f, 0.0f), Vec2(0.0f, 92.0f), Vec2(230.0f, 30.0f));
    auto& c = captionBox.AddComponent<engine::Text>();
    c.text = caption;
    c.fontSize = 20.0f;
    c.bold = true;
    c.align = engine::TextAlign::Center;
    c.color = Look::kText;
    SceneObject& detailBox = UiNode(card, "Detail");
    RectOf(detailBox).Place(Vec2(0.5f, 0.0f), Vec2(0.0f, 44.0f), Vec2(220.0f, 60.0f));
    auto& d = detailBox.AddComponent<engine::Text>();
    d.text = detail;
    d.fontSize = 14.0f;
    d.wrap = true;
    d.align = engine::TextAlign::Center;
    d.verticalAlign = engine::TextVerticalAlign::Top;
    d.color = Look::kDim;
    card.AddComponent<engine::Button>().onClick.AddListener(std::move(onClick));
    return image;
}

}  // namespace

// Creates the whole tree under one root and returns plain pointers into it. They are good only as
// long as the scene keeps those objects, so the caller must not delete them or use them after the
// scene is gone.
StartupScreens BuildStartupScreens(engine::Scene& scene, const StartupOptions& options) {
    engine::Runtime& runtime = scene.GetRuntime();
    engine::ActivationBatch batch(runtime);
    StartupScreens s;
    SceneObject& root = scene.CreateObject("Startup");
    root.AddComponent<engine::RectTransform>();
    // A high sorting order puts these screens above canvases with a lower one.
    root.AddComponent<engine::Canvas>().sortingOrder = 100;
    root.AddComponent<engine::DpCanvasScaler>();
    s.canvasObject = &root;
    SceneObject& backdrop = UiNode(root, "Backdrop");
    RectOf(backdrop).Stretch();
    // Fully opaque, so nothing behind the start-up canvas shows through.
    Fill(backdrop, engine::Color{0.06f, 0.08f, 0.09f, 1.0f});
    SceneObject& name = UiNode(root, "Name");
    RectOf(name).Place(Vec2(0.0f, 1.0f), Vec2(28.0f, -28.0f), Vec2(300.0f, 40.0f), Vec2(0.0f, 1.0f));
    auto& n = name.AddComponent<engine::Text>();
    n.text = "LOAMLINE";
    n.fontSize = 28.0f;
    n.bold = true;
    n.color = Look::kAccent;

    // The terms: a long text that unlocks Accept once read to the end.
    SceneObject& termsBody = ScrollingDialog(root, "Terms", "Before you ride", s.terms, s.termsScroll, true);
    SceneObject& termsText = UiNode(termsBody, "Text");
    // The width of 0 is left to the list's layout, while the height is a fixed guess at the
    // wrapped text's length rather than a measurement.
    RectOf(termsText).sizeDelta = Vec2(0.0f, 900.0f);
    auto& t = termsText.AddComponent<engine::Text>();
    t.text = kTerms;
    t.fontSize = 16.0f;
    t.wrap = true;
    t.lineSpacing = 1.2f;
    t.verticalAlign = engine::TextVerticalAlign::Top;
    t.color = Look::kText;
    // Sized now: the dialog decides at its first frame whether the text needs scrolling.
    termsBody.GetComponent<engine::LayoutGroup>()->Arrange();

    // The changelog: cards copied from the template, the changelog screen's second child.
    engine::ScrollRect* changelogScroll = nullptr;
    // The changelog can only be accepted, so it gets no Decline button. Its scroll pointer just
    // satisfies the helper's out parameter and is not passed on, unlike the one of the terms.
    SceneObject& cards = ScrollingDialog(root, "Changelog", "What's new", s.changelog, changelogScroll, false);
    // The intro has to be created before the card: the changelog screen takes the second child as
    // its template, and another child placed ahead of the card would be copied in its place.
    SceneObject& intro = UiNode(cards, "Intro");
    RectOf(intro).sizeDelta = Vec2(0.0f, 28.0f);
    auto& introText = intro.AddComponent<engine::Text>();
    introText.text = "The changes of each version of the game:";
    introText.fontSize = 15.0f;
    introText.color = Look::kDim;
    // The template's two texts are left empty here; this code sets just their style and position,
    // which the copies take over.
    SceneObject& card = UiNode(cards, "Card");
    RectOf(card).sizeDelta = Vec2(0.0f, 120.0f);
    Fill(card, engine::Color{1.0f, 1.0f, 1.0f, 0.06f}, 10.0f);
    SceneObject& version = UiNode(card, "Version");
    RectOf(version).Place(Vec2(0.0f, 1.0f), Vec2(16.0f, -10.0f), Vec2(400.0f, 26.0f), Vec2(0.0f, 1.0f));
    auto& vt = version.AddComponent<engine::Text>();
    vt.fontSize = 19.0f;
    vt.bold = true;
    vt.color = Look::kAccent;
    SceneObject& changes = UiNode(card, "Changes");
    engine::RectTransform& cr = RectOf(changes);
    // The top margin of 42 clears the version line, which starts 10 below the card's top and is 26
    // high, so it ends at 36.
    cr.Stretch(engine::Vec4(16.0f, 8.0f, 16.0f, 42.0f));
    auto& ct = changes.AddComponent<engine::Text>();
    ct.fontSize = 15.0f;
    ct.wrap = true;
    ct.lineSpacing = 1.1f;
    ct.verticalAlign = engine::TextVerticalAlign::Top;
    ct.color = Look::kText;
    // Sits on the scrolling content itself, since it works on that object's children.
    auto& screen = cards.AddComponent<Scripts::UI::ChangelogScreen>();
    screen.DataFolder = options.dataFolder;
    s.changelogCards = &screen;

    // The control type: two cards to pick from and a confirm button.
    SceneObject& chooser = TitledPanel(root, "ControlType", Vec2(640.0f, 470.0f), "How do you want to steer?");
    s.controlTypeChooser = &chooser;
    // Placed on the root, which stays active, and not on one of the panels that start hidden.
    auto& controller = root.AddComponent<Scripts::UI::InitializationSceneController>();
    s.controller = &controller;
    auto* ctl = &controller;
    // Both cards are made with an empty action because the real one has to recolour the two of
    // them, and neither handler can be written until both exist.
    engine::UiImage& touch = ChoiceCard(chooser, "Touch", Vec2(0.28f, 0.5f), engine::IconShape::ArrowLeft, "Touch sticks",
                                        "Steer with a stick under your left thumb.", [] {});
    engine::UiImage& tilt = ChoiceCard(chooser, "Tilt", Vec2(0.72f, 0.5f), engine::IconShape::ArrowRight, "Tilt",
                                       "Steer by tilting the phone.", [] {});
    engine::UiImage* both[2] = {&touch, &tilt};
    for (int i = 0; i < 2; ++i) {
        // The controller pointer, the array of card pointers and the index are captured by value.
        // The array is local to this function, so a capture by reference would dangle by the time
        // a card is pressed.
        both[i]->Object().GetComponent<engine::Button>()->onClick.AddListener([ctl, both, i] {
            // The card's place in the array is the control type passed on: 0 for touch, 1 for
            // tilt. Reordering the array would change what a press selects.
            ctl->SelectControlType(i);
            // Repaints both borders on each press, so picking tilt after touch also clears the
            // touch card's highlight.
            for (int j = 0; j < 2; ++j) both[j]->borderColor = j == i ? Look::kAccent : engine::Color{0, 0, 0, 0};
        });
    }
    // Draws the highlight without calling SelectControlType, so it has to agree with the choice
    // the controller starts with.
    touch.borderColor = Look::kAccent;
    // Pressing a card just selects; the choice is saved when this button is pressed.
    auto& confirm = MenuButton(chooser, "Confirm", "Ride", [ctl] { ctl->SaveControlType(); }, Look::kAccent);
    RectOf(confirm.Object()).Place(Vec2(0.5f, 0.0f), Vec2(0.0f, 44.0f), Vec2(220.0f, 48.0f));
    SceneObject& hint = UiNode(chooser, "Hint");
    RectOf(hint).Place(Vec2(0.5f, 0.0f), Vec2(0.0f, 86.0f), Vec2(560.0f, 24.0f));
    auto& h = hint.AddComponent<engine::Text>();
    h.text = "You can change this later in the settings.";
    h.fontSize = 14.0f;
    h.align = engine::TextAlign::Center;
    h.color = Look::kDim;
    chooser.SetActive(false);

    SceneObject& versionBox = UiNode(root, "Version");
    RectOf(versionBox).Place(Vec2(1.0f, 0.0f), Vec2(-20.0f, 16.0f), Vec2(200.0f, 22.0f), Vec2(1.0f, 0.0f));
    auto& versionText = versionBox.AddComponent<engine::Text>();
    versionText.fontSize = 15.0f;
    versionText.align = engine::TextAlign::Right;
    versionText.color = Look::kDim;
    // Goes on the same object as the version text, which is given a style here but no wording.
    versionBox.AddComponent<Scripts::UI::AppVersionTextSync>();

    // Wiring comes last, once the dialogs and the chooser exist. The callbacks are copied out of
    // the options, so the options object itself need not outlive this call.
    controller._termsDialog = s.terms;
    controller.ChangelogDialog = s.changelog;
    controller.ControlTypeSelectorLayout = &chooser;
    controller.SetTargetFrameRate = options.setTargetFrameRate;
    controller.Quit = options.quit;
    controller.LoadRidingScene = options.finished;
    // Behind the screen fader, which is black until its first fade-in.
    engine::Runtime* rt = &runtime;
    // The fader is looked up on each fade rather than now. The lambdas hold a pointer to the
    // runtime, which must stay alive as long as the controller can fade.
    controller.Fades.FadeIn = [rt](float d) { return Scripts::UI::ScreenFader::Instance(*rt).FadeIn(d); };
    controller.Fades.FadeOut = [rt](float d) { return Scripts::UI::ScreenFader::Instance(*rt).FadeOut(d); };
    return s;
}

}  // namespace Content::Ui
