/*
 * Builds the on-screen riding controls in code and finds where a control lies in the window.
 * BuildRidingHud takes or makes the tagged canvas, puts a safe-area node on it, and builds both
 * the touch and the tilt layout there, leaving just one active. Two Builder values do the work;
 * they share the settings and the hud's element map, and their prefixes keep the layouts' names
 * apart. Controls are tied to input by control path strings, so several widgets can stand for the
 * same key or stick. WindowCentre reads the map later, so its transforms must still be alive then.
 */
#include "content/ui/RidingHud.h"

#include "engine/input/OnScreenControl.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DpCanvasScaler.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VectorIcon.h"
#include "game/controls/ButtonOverlayMovableTouchStick.h"
#include "game/controls/FABHold.h"
#include "game/controls/MovableTouchStick.h"
#include "game/controls/TouchDrag.h"
#include "game/controls/TouchStick.h"
#include "game/input/DynamicStickController.h"
#include "game/input/TiltControlLayout.h"
#include "game/ui/ControlsAutoHide.h"

namespace Content::Ui {

using engine::Color;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;

namespace {

// The look of the controls: dark translucent discs with a light rim, white icons.
const Color kFill{0.08f, 0.10f, 0.12f, 0.45f};
const Color kRim{1.0f, 1.0f, 1.0f, 0.55f};
const Color kIcon{1.0f, 1.0f, 1.0f, 0.92f};
const Color kKnob{1.0f, 1.0f, 1.0f, 0.55f};

struct Builder {
    // References, not copies: a Builder must not outlive the settings or the map it fills.
    const HudSettings& s;
    std::map<std::string, RectTransform*>& elements;
    std::string prefix;

    SceneObject& Node(SceneObject& parent, const std::string& name) {
        SceneObject& o = parent.CreateChild(name);
        o.AddComponent<RectTransform>();
        return o;
    }
    // Dereferences without a check, so pass only objects that already have a RectTransform, as
    // those from Node do.
    RectTransform& RectOf(SceneObject& o) { return *o.GetComponent<RectTransform>(); }

    engine::UiImage& Disc(SceneObject& o, const Color& fill, float rim, bool shadow) {
        auto& image = o.AddComponent<engine::UiImage>();
        image.color = fill;
        image.circle = true;
        image.borderWidth = rim;
        image.borderColor = kRim;
        if (shadow) {
            image.shadowSize = 4.0f;
            image.shadowOffset = Vec2(0.0f, -1.5f);
            image.shadowColor = Color{0.0f, 0.0f, 0.0f, 0.25f};
        }
        return image;
    }

    // Stretched to the parent, the icon's sizeDelta is added to the parent's size: for a 56 button
    // and fraction 0.5 it is 56 * -0.5 = -28, which leaves a 28 icon. The parent must have its
    // size before this is called.
    void Icon(SceneObject& parent, engine::IconShape shape, float fraction) {
        SceneObject& icon = Node(parent, "Icon");
        RectOf(icon).Stretch();
        RectOf(icon).sizeDelta = RectOf(parent).sizeDelta * (fraction - 1.0f);
        auto& v = icon.AddComponent<engine::VectorIcon>();
        v.shape = shape;
        v.color = kIcon;
        v.raycastTarget = false;
    }

    // The pivot is the label's top centre, so it hangs 4 below the parent's bottom edge; at the
    // default labelSize of 11 it is 17.6 high.
    void Label(SceneObject& parent, const std::string& text) {
        SceneObject& label = Node(parent, "Label");
        RectTransform& r = RectOf(label);
        r.Place(Vec2(0.5f, 0.0f), Vec2(0.0f, -4.0f), Vec2(96.0f, s.labelSize * 1.6f), Vec2(0.5f, 1.0f));
        auto& t = label.AddComponent<engine::Text>();
        t.text = text;
        t.fontSize = s.labelSize;
        t.bold = true;
        t.align = engine::TextAlign::Center;
        t.color = Color{1.0f, 1.0f, 1.0f, 0.9f};
    }

    // A round button at `anchor` of the layout, its centre `offset` dp from it.
    SceneObject& RoundButton(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, float size,
                             engine::IconShape icon, const std::string& label, bool raycast = true,
                             const char* firstChild = nullptr) {
        SceneObject& o = Node(parent, name);
        // Made before the icon and label so that it is the first child; Common fetches it with
        // Children().front().
        if (firstChild) RectOf(Node(o, firstChild)).Stretch();
        RectOf(o).Place(anchor, offset, Vec2(size));
        auto& disc = Disc(o, kFill, 1.5f, true);
        disc.raycastTarget = raycast;
        Icon(o, icon, 0.5f);
        if (!label.empty()) Label(o, label);
        // Keyed with the prefix, while the object keeps the plain name; a repeated key would
        // replace the earlier entry.
        elements[prefix + name] = &RectOf(o);
        return o;
    }

    SceneObject& TouchButton(SceneObject& parent, const std::string& name, const std::string& control, Vec2 anchor,
                             Vec2 offset, float size, engine::IconShape icon, const std::string& label) {
        SceneObject& o = RoundButton(parent, name, anchor, offset, size, icon, label);
        o.AddComponent<Scripts::UI::Controls::TouchButton>().action_control = control;
        return o;
    }

    // The base (hidden until touched) and knob of a movable stick, as the first children of its area.
    void StickParts(SceneObject& area, bool hidden) {
        SceneObject& base = Node(area, "Base");
        RectOf(base).Place(Vec2(0.5f), Vec2(0.0f), Vec2(s.stickBase));
        // Neither base nor knob takes raycasts, so a touch on them is left to the area.
        Disc(base, Color{0.08f, 0.10f, 0.12f, 0.30f}, 2.0f, false).raycastTarget = false;
        SceneObject& knob = Node(base, "Knob");
        RectOf(knob).Place(Vec2(0.5f), Vec2(0.0f), Vec2(s.stickKnob));
        Disc(knob, kKnob, 0.0f, true).raycastTarget = false;
        if (hidden) base.SetActive(false);
    }

    // Covers the part of the parent between two anchor fractions; with zero offsets it follows any
    // change of the parent's size. EmptyGraphic gives the area a graphic without an image, which
    // it needs since the stick parts on it take no raycasts.
    SceneObject& Area(SceneObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax) {
        SceneObject& o = Node(parent, name);
        RectTransform& r = RectOf(o);
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.SetOffsets(Vec2(0.0f), Vec2(0.0f));
        o.AddComponent<engine::EmptyGraphic>();
        elements[prefix + name] = &r;
        return o;
    }

    // Right-hand controls both layouts share: free look, air control, jump, tricks, wheel lock,
    // camera and the spawn actions.
    void Common(SceneObject& layout) {
        // Look covers the upper part and Air the lower right; they meet at 0.55 of the height, so
        // they do not overlap.
        SceneObject& look = Area(layout, "Look", Vec2(0.35f, 0.55f), Vec2(1.0f, 1.0f));
        look.AddComponent<Scripts::UI::Controls::TouchDrag>().action_control = "<CameraMovementDevice>/stick";

        SceneObject& air = Area(layout, "Air", Vec2(0.62f, 0.0f), Vec2(1.0f, 0.55f));
        StickParts(air, true);
        air.AddComponent<Scripts::UI::Controls::MovableTouchStick>().action_control = "<Gamepad>/leftStick";

        const float m = s.margin;
        // With the default sizes the centre is 16 + 36 = 52 in from the right and 16 + 14 + 36 =
        // 66 up. The disc's lower edge is then at 30, and the label, reaching 4 + 17.6 below it,
        // still ends 8.4 above the layout's edge.
        TouchButton(layout, "Jump", "<Keyboard>/q", Vec2(1.0f, 0.0f), Vec2(-(m + s.bigButton * 0.5f), m + 14.0f + s.bigButton * 0.5f),
                    s.bigButton, engine::IconShape::ArrowUp, "Jump");
        // Its lower edge lines up with Jump's at 30, and 18 is left between the two discs.
        TouchButton(layout, "Tricks", "<Keyboard>/e", Vec2(1.0f, 0.0f),
                    Vec2(-(m + s.bigButton + 18.0f + s.button * 0.5f), m + 14.0f + s.button * 0.5f), s.button,
                    engine::IconShape::ChevronUp, "Tricks");
        // Directly above Jump: the gap of 26 holds this button's own label, which reaches 21.6
        // below its disc.
        TouchButton(layout, "WheelLock", "<Keyboard>/downArrow", Vec2(1.0f, 0.0f),
                    Vec2(-(m + s.bigButton * 0.5f), m + 14.0f + s.bigButton + 26.0f + s.button * 0.5f), s.button,
                    engine::IconShape::ChevronDown, "Lock");
        TouchButton(layout, "Camera", "<Keyboard>/c", Vec2(1.0f, 1.0f), Vec2(-(m + s.smallButton * 0.5f), -(m + s.smallButton * 0.5f)),
                    s.smallButton, engine::IconShape::Camera, "");

        SceneObject& fab = RoundButton(layout, "Spawn", Vec2(0.0f, 1.0f), Vec2(m + s.smallButton * 0.5f, -(m + s.smallButton * 0.5f)),
                                       s.smallButton, engine::IconShape::Marker, "", true, "Actions");
        fab.AddComponent<Scripts::UI::Components::FABHold>();
        // The actions' holder is the button's first child; they draw over the button itself.
        SceneObject& actions = *fab.Children().front();
        struct Action {
            const char* name;
            const char* control;
            engine::IconShape icon;
            const char* label;
        };
        const Action list[] = {{"Respawn", "<Keyboard>/7", engine::IconShape::ArrowLeft, "Start"},
                               {"SetMarker", "<Keyboard>/9", engine::IconShape::Marker, "Set marker"},
                               {"ToMarker", "<Keyboard>/8", engine::IconShape::ChevronRight, "To marker"},
                               {"Rollback", "<Keyboard>/r", engine::IconShape::Rewind, "Back 5 s"}};
        // Offsets from the spawn button's centre: 48 + 28 gives 76, then 152, 228 and 304, in the
        // order of the list.
        float x = s.smallButton + s.actionSpacing;
        for (const Action& a : list) {
            SceneObject& o = RoundButton(actions, a.name, Vec2(0.5f), Vec2(x, 0.0f), s.smallButton, a.icon, a.label, false);
            o.AddComponent<engine::CanvasGroup>();
            o.AddComponent<Scripts::UI::Components::FABActionHold>()._control = a.control;
            // Scale 0 hides the action until something raises it; its node stays active.
            RectOf(o).scale = 0.0f;
            x += s.smallButton + s.actionSpacing;
        }
    }
};

}  // namespace

Vec2 RidingHud::WindowCentre(const std::string& name) const {
    auto it = elements.find(name);
    // An unknown name, or a hud without a canvas, gives (-1, -1), which callers can tell from a
    // place on the screen.
    if (it == elements.end() || !canvasObject) return Vec2(-1.0f);
    const engine::Rect r = it->second->ScreenRect();
    const engine::UiSystem* ui = engine::UiSystem::Find(canvasObject->GetRuntime());
    const float height = ui ? ui->ScreenSize().y : 0.0f;
    // ScreenRect counts y from the bottom, so it is flipped here: on a 1080 high screen a rect at
    // y 60 with height 40 has its centre at 80 and returns 1000.
    return Vec2(r.x + r.width * 0.5f, height - (r.y + r.height * 0.5f));
}

RidingHud BuildRidingHud(engine::Scene& scene, int controlsType, const HudSettings& settings) {
    engine::Runtime& runtime = scene.GetRuntime();
    engine::ActivationBatch batch(runtime);
    engine::UiSystem::Of(runtime);
    RidingHud hud;
    // A canvas tagged earlier is reused, and below only the components it lacks are added, so
    // those already there keep their settings.
    SceneObject* canvasObject = runtime.Scenes().FindWithTag("Canvas");
    if (!canvasObject) {
        canvasObject = &scene.CreateObject("Canvas");
        canvasObject->SetTag("Canvas");
    }
    hud.canvasObject = canvasObject;
    if (!canvasObject->GetComponent<RectTransform>()) canvasObject->AddComponent<RectTransform>();
    hud.canvas = canvasObject->GetComponent<engine::Canvas>();
    if (!hud.canvas) hud.canvas = &canvasObject->AddComponent<engine::Canvas>();
    if (!canvasObject->GetComponent<engine::DpCanvasScaler>()) canvasObject->AddComponent<engine::DpCanvasScaler>();

    Builder b{settings, hud.elements, ""};
    SceneObject& controls = b.Node(*canvasObject, "Controls");
    controls.AddComponent<engine::SafeAreaFitter>();
    controls.AddComponent<engine::CanvasGroup>();
    hud.autoHide = &controls.AddComponent<Scripts::UI::ControlsAutoHide>();
    hud.controls = &controls;

    // Touch: the steering stick is placed where the left thumb lands, over the pedal and brake
    // buttons, so one thumb pedals (or brakes) and steers.
    SceneObject& touch = b.Node(controls, "TouchLayout");
    b.RectOf(touch).Stretch();
    hud.touchLayout = &touch;
    const float m = settings.margin;
    // Brake and Pedal are built without raycasts because the Steer area, added later, lies over
    // them, and its stick is given both through the Buttons list. Brake's centre is 58 up and
    // Pedal's 140, which leaves 26 between the discs for Pedal's label.
    SceneObject& brake = b.RoundButton(touch, "Brake", Vec2(0.0f), Vec2(m + settings.button * 0.5f, m + 14.0f + settings.button * 0.5f),
                                       settings.button, engine::IconShape::ArrowDown, "Brake", false);
    SceneObject& pedal = b.RoundButton(touch, "Pedal", Vec2(0.0f),
                                       Vec2(m + settings.button * 0.5f, m + 14.0f + settings.button * 1.5f + 26.0f),
                                       settings.button, engine::IconShape::ArrowUp, "Pedal", false);
    auto& brakeButton = brake.AddComponent<engine::OnScreenButton>();
    brakeButton.controlPath = "<Keyboard>/downArrow";
    auto& pedalButton = pedal.AddComponent<engine::OnScreenButton>();
    pedalButton.controlPath = "<Keyboard>/upArrow";
    // Anchors at binary fractions keep every stick position exact on whole-pixel screens.
    SceneObject& steer = b.Area(touch, "Steer", Vec2(0.0f), Vec2(0.375f, 0.75f));
    b.StickParts(steer, true);
    auto& steerStick = steer.AddComponent<Scripts::UI::Controls::ButtonOverlayMovableTouchStick>();
    steerStick.action_control = "<Gamepad>/rightStick";
    steerStick.Buttons = {&pedalButton, &brakeButton};
    // The fixed stick the stick-mode switch can put in its place.
    SceneObject& fixed = b.Node(touch, "FixedSteer");
    // The left edge is at 16 + 56 + 24 = 96, to the right of the button column, which ends at 72.
    b.RectOf(fixed).Place(Vec2(0.0f), Vec2(m + settings.button + 24.0f + settings.stickBase * 0.5f, m + settings.stickBase * 0.5f + 24.0f),
                          Vec2(settings.stickBase));
    b.Disc(fixed, Color{0.08f, 0.10f, 0.12f, 0.30f}, 2.0f, false);
    SceneObject& fixedKnob = b.Node(fixed, "Knob");
    b.RectOf(fixedKnob).Place(Vec2(0.5f), Vec2(0.0f), Vec2(settings.stickKnob));
    // Unlike the knobs from StickParts, this one does not have its raycast target turned off,
    // because TouchStick sits on the knob itself.
    b.Disc(fixedKnob, kKnob, 0.0f, true);
    fixedKnob.AddComponent<Scripts::UI::Controls::TouchStick>().action_control = "<Gamepad>/rightStick";
    // Both steering sticks name the same rightStick control, so only one should be active; the
    // dynamic one starts in use.
    fixed.SetActive(false);
    auto& stickMode = touch.AddComponent<Scripts::Input::DynamicStickController>();
    stickMode._dynamicStick = &steer;
    stickMode._staticStick = &fixed;
    b.Common(touch);

    // Tilt: the phone steers; pedal and brake are plain buttons.
    Builder tb{settings, hud.elements, "Tilt"};
    SceneObject& tilt = tb.Node(controls, "TiltLayout");
    tb.RectOf(tilt).Stretch();
    tilt.AddComponent<Scripts::Input::TiltControlLayout>();
    hud.tiltLayout = &tilt;
    // Brake and Pedal stand side by side here and take presses themselves, as no steering area
    // covers them. The discs span 16 to 88 and 112 to 184, 24 apart.
    tb.TouchButton(tilt, "Brake", "<Keyboard>/downArrow", Vec2(0.0f), Vec2(m + settings.bigButton * 0.5f, m + 14.0f + settings.bigButton * 0.5f),
                   settings.bigButton, engine::IconShape::ArrowDown, "Brake");
    tb.TouchButton(tilt, "Pedal", "<Keyboard>/upArrow", Vec2(0.0f),
                   Vec2(m + settings.bigButton * 1.5f + 24.0f, m + 14.0f + settings.bigButton * 0.5f), settings.bigButton,
                   engine::IconShape::ArrowUp, "Pedal");
    tb.Common(tilt);

    // Every value other than 1 selects touch. Both layouts are kept, so a later switch needs only
    // their active states.
    touch.SetActive(controlsType != 1);
    tilt.SetActive(controlsType == 1);
    return hud;
}

}  // namespace Content::Ui
