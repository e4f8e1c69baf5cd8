/*
 * Builds menu pieces as trees of scene objects, each given its rectangle first and then its
 * graphics and controls. The larger builders call the small ones: UiNode makes a child, RectOf
 * reaches its rectangle, and Fill or Label puts something visible on it. A settings list is
 * assembled from the outside in: VerticalScroll returns the content object, SettingRow adds a row
 * under it, and SliderIn or SelectorIn fills that row's right side. Returned references and
 * pointers refer to objects and components held by the scene tree, so callers do not own them.
 */
#include "content/ui/UiKit.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VectorIcon.h"
#include "game/ui/OptionSelector.h"
#include "game/ui/TextButton.h"

namespace Content::Ui {

using engine::SceneObject;
using engine::Vec2;

// The rectangle is added at once because RectOf dereferences it without a check.
SceneObject& UiNode(SceneObject& parent, const std::string& name) {
    SceneObject& o = parent.CreateChild(name);
    o.AddComponent<engine::RectTransform>();
    return o;
}

// Precondition: `o` already has a RectTransform, as every object from UiNode does; there is no
// null check.
engine::RectTransform& RectOf(SceneObject& o) { return *o.GetComponent<engine::RectTransform>(); }

// Adds a new image on each call rather than recolouring one, so it suits objects that have none
// yet.
void Fill(SceneObject& o, const engine::Color& color, float cornerRadius) {
    auto& image = o.AddComponent<engine::UiImage>();
    image.color = color;
    image.cornerRadius = cornerRadius;
}

SceneObject& TitledPanel(SceneObject& parent, const std::string& name, Vec2 size, const std::string& title) {
    SceneObject& panel = UiNode(parent, name);
    RectOf(panel).sizeDelta = size;
    auto& image = panel.AddComponent<engine::UiImage>();
    image.color = Look::kPanel;
    image.cornerRadius = 16.0f;
    image.shadowSize = 12.0f;
    SceneObject& titleBox = UiNode(panel, "Title");
    // The title box is 48 units narrower than the panel: a 600-wide panel gets a 552-wide title.
    RectOf(titleBox).Place(Vec2(0.5f, 1.0f), Vec2(0.0f, -36.0f), Vec2(size.x - 48.0f, 40.0f));
    auto& t = titleBox.AddComponent<engine::Text>();
    t.text = title;
    t.fontSize = 26.0f;
    t.bold = true;
    t.align = engine::TextAlign::Center;
    t.color = Look::kText;
    return panel;
}

SceneObject& Shade(SceneObject& parent) {
    SceneObject& shade = UiNode(parent, "Background");
    RectOf(shade).Stretch();
    Fill(shade, Look::kShade);
    return shade;
}

// The text's rectangle covers the whole parent, so `align` places the text relative to the
// parent's full width.
engine::Text& Label(SceneObject& parent, const std::string& name, const std::string& text, float size,
                    engine::TextAlign align, bool bold) {
    SceneObject& o = UiNode(parent, name);
    RectOf(o).Stretch();
    auto& t = o.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.align = align;
    t.bold = bold;
    t.color = Look::kText;
    return t;
}

Scripts::UI::Components::TextButton& MenuButton(SceneObject& parent, const std::string& name, const std::string& text,
                                                std::function<void()> onClick, const engine::Color& fill) {
    SceneObject& o = UiNode(parent, name);
    RectOf(o).sizeDelta = Vec2(240.0f, 48.0f);
    auto& image = o.AddComponent<engine::UiImage>();
    image.cornerRadius = 10.0f;
    Label(o, "Text", text, 18.0f, engine::TextAlign::Center, true);
    auto& button = o.AddComponent<Scripts::UI::Components::TextButton>();
    // The button recolours this image through a pointer, so the image has to stay on the object as
    // long as the button does.
    button.targetGraphic = &image;
    button.normalColor = fill;
    // Pressing darkens the colour and keeps its alpha, while disabling keeps the colour and fades
    // it. The default kButton red of 0.20 becomes 0.16 when pressed, and its alpha of 1 becomes
    // 0.45 when disabled.
    button.pressedColor = engine::Color{fill.r * 0.8f, fill.g * 0.8f, fill.b * 0.8f, fill.a};
    button.disabledColor = engine::Color{fill.r, fill.g, fill.b, fill.a * 0.45f};
    image.color = fill;
    button.onClick.AddListener(std::move(onClick));
    return button;
}

ScrollList VerticalScroll(SceneObject& view, float spacing, float padding) {
    view.AddComponent<engine::EmptyGraphic>();
    auto& mask = view.AddComponent<engine::Mask>();
    mask.showMaskGraphic = false;
    SceneObject& content = UiNode(view, "Content");
    engine::RectTransform& c = RectOf(content);
    c.anchorMin = Vec2(0.0f, 1.0f);
    c.anchorMax = Vec2(1.0f, 1.0f);
    // With anchors and pivot on the view's top edge, a change of height moves only the bottom
    // edge, so the list grows downwards.
    c.pivot = Vec2(0.5f, 1.0f);
    c.anchoredPosition = Vec2(0.0f);
    // The anchors span the view's width, so a zero x means exactly as wide as the view; 100 is a
    // starting height.
    c.sizeDelta = Vec2(0.0f, 100.0f);
    // The mask's own rectangle takes no pointers once its graphic is hidden; the content's does,
    // so a drag anywhere on the list scrolls it.
    content.AddComponent<engine::EmptyGraphic>();
    auto& layout = content.AddComponent<engine::LayoutGroup>();
    layout.spacing = spacing;
    layout.padding = engine::Vec4(padding);
    layout.controlChildCrossSize = true;
    layout.fitContent = true;
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.content = &c;
    return {&scroll, &content};
}

SceneObject& SettingRow(SceneObject& list, const std::string& name, const std::string& caption) {
    SceneObject& row = UiNode(list, name);
    // The zero width leaves the row's width to the list's layout, which VerticalScroll sets up
    // with controlChildCrossSize.
    RectOf(row).sizeDelta = Vec2(0.0f, 44.0f);
    SceneObject& left = UiNode(row, "Caption");
    engine::RectTransform& r = RectOf(left);
    r.anchorMin = Vec2(0.0f);
    // The caption ends at 42% of the row and ControlArea starts at 45%, so the two never overlap
    // whatever the row's width.
    r.anchorMax = Vec2(0.42f, 1.0f);
    r.SetOffsets(Vec2(0.0f), Vec2(0.0f));
    auto& t = left.AddComponent<engine::Text>();
    t.text = caption;
    t.fontSize = 17.0f;
    t.color = Look::kText;
    return row;
}

namespace {

// `right` is the fraction of the row's width where the control ends. The 8-unit insets above and
// below leave 28 units of a 44-unit row.
SceneObject& ControlArea(SceneObject& row, float right) {
    SceneObject& area = UiNode(row, "Control");
    engine::RectTransform& r = RectOf(area);
    r.anchorMin = Vec2(0.45f, 0.0f);
    r.anchorMax = Vec2(right, 1.0f);
    r.SetOffsets(Vec2(0.0f, 8.0f), Vec2(0.0f, -8.0f));
    return area;
}

}  // namespace

// In a 1000-wide row the slider spans 450 to 840 and its value text 860 to 1000. Nothing here
// writes that text up front: it is filled when the slider first raises onValueChanged.
engine::Slider& SliderIn(SceneObject& row, float min, float max, bool wholeNumbers,
                         std::function<std::string(float)> format) {
    SceneObject& area = ControlArea(row, 0.84f);
    // The track, the filled part up to the value and the handle at it.
    SceneObject& track = UiNode(area, "Track");
    engine::RectTransform& tr = RectOf(track);
    tr.anchorMin = Vec2(0.0f, 0.5f);
    tr.anchorMax = Vec2(1.0f, 0.5f);
    tr.sizeDelta = Vec2(0.0f, 6.0f);
    Fill(track, engine::Color{1.0f, 1.0f, 1.0f, 0.18f}, 3.0f);
    SceneObject& fill = UiNode(track, "Fill");
    engine::RectTransform& fr = RectOf(fill);
    fr.anchorMin = Vec2(0.0f);
    fr.anchorMax = Vec2(0.5f, 1.0f);
    fr.SetOffsets(Vec2(0.0f), Vec2(0.0f));
    Fill(fill, Look::kAccent, 3.0f);
    SceneObject& handle = UiNode(area, "Handle");
    RectOf(handle).sizeDelta = Vec2(22.0f);
    auto& knob = handle.AddComponent<engine::UiImage>();
    knob.circle = true;
    knob.color = Look::kText;
    knob.raycastTarget = false;
    // The invisible graphic covers the whole control area, so the pointer need not hit the 6-unit
    // track; the knob opts out of raycasts so it does not get in the way.
    area.AddComponent<engine::EmptyGraphic>();
    auto& slider = area.AddComponent<engine::Slider>();
    slider.minValue = min;
    slider.maxValue = max;
    slider.wholeNumbers = wholeNumbers;
    slider.fillRect = &fr;
    slider.handleRect = &RectOf(handle);

    SceneObject& valueBox = UiNode(row, "Value");
    engine::RectTransform& vr = RectOf(valueBox);
    vr.anchorMin = Vec2(0.86f, 0.0f);
    vr.anchorMax = Vec2(1.0f, 1.0f);
    vr.SetOffsets(Vec2(0.0f), Vec2(0.0f));
    auto& value = valueBox.AddComponent<engine::Text>();
    value.fontSize = 16.0f;
    value.align = engine::TextAlign::Right;
    value.color = Look::kDim;
    // The listener keeps a reference to the text component, so the value box must live as long as
    // the slider can raise events; both sit under the same row.
    slider.onValueChanged.AddListener([&value, format = std::move(format)](float v) { value.text = format(v); });
    return slider;
}

Scripts::UI::Components::OptionSelector& SelectorIn(SceneObject& row, std::vector<std::string> options) {
    SceneObject& area = ControlArea(row, 1.0f);
    Fill(area, engine::Color{1.0f, 1.0f, 1.0f, 0.08f}, 8.0f);
    SceneObject& items = UiNode(area, "Options");
    // Keeps 40 units free at each end for the arrows.
    RectOf(items).Stretch(engine::Vec4(40.0f, 0.0f, 40.0f, 0.0f));
    // The selector's first child is the item every option is copied from.
    SceneObject& item = UiNode(items, "Item");
    RectOf(item).Stretch();
    auto& t = item.AddComponent<engine::Text>();
    t.fontSize = 17.0f;
    t.align = engine::TextAlign::Center;
    t.color = Look::kText;
    auto& selector = items.AddComponent<Scripts::UI::Components::OptionSelector>();
    selector.Options = std::move(options);
    auto arrow = [&](const char* name, engine::IconShape shape, Vec2 anchor, std::function<void()> onClick) {
        // The arrows go under `area`, not `items`, so that Item stays the first child the selector
        // copies from.
        SceneObject& o = UiNode(area, name);
        // The offset points inwards from either edge: +20 for the left anchor, -20 for the right
        // one.
        RectOf(o).Place(anchor, Vec2(anchor.x < 0.5f ? 20.0f : -20.0f, 0.0f), Vec2(36.0f, 28.0f));
        o.AddComponent<engine::EmptyGraphic>();
        SceneObject& icon = UiNode(o, "Icon");
        RectOf(icon).Stretch(engine::Vec4(6.0f, 2.0f, 6.0f, 2.0f));
        auto& v = icon.AddComponent<engine::VectorIcon>();
        v.shape = shape;
        v.color = Look::kAccent;
        v.raycastTarget = false;
        o.AddComponent<engine::Button>().onClick.AddListener(std::move(onClick));
    };
    // These closures outlive this call. They refer to the selector component itself, not to a
    // local, so it must exist as long as the arrows can be clicked.
    arrow("Prev", engine::IconShape::ChevronLeft, Vec2(0.0f, 0.5f), [&selector] { selector.PrevOption(); });
    arrow("Next", engine::IconShape::ChevronRight, Vec2(1.0f, 0.5f), [&selector] { selector.NextOption(); });
    return selector;
}

engine::Text& SectionTitle(SceneObject& list, const std::string& text) {
    SceneObject& row = UiNode(list, text);
    RectOf(row).sizeDelta = Vec2(0.0f, 36.0f);
    auto& t = row.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = 14.0f;
    t.bold = true;
    t.color = Look::kAccent;
    // Bottom alignment sets the heading close to the rows that follow it.
    t.verticalAlign = engine::TextVerticalAlign::Bottom;
    return t;
}

}  // namespace Content::Ui
