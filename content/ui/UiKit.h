#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/TextLayout.h"

namespace engine {
class RectTransform;
class SceneObject;
class ScrollRect;
class Slider;
class Text;
}  // namespace engine

namespace Scripts::UI::Components {
class OptionSelector;
class TextButton;
}  // namespace Scripts::UI::Components

namespace Content::Ui {

// The look the menus share: dark rounded panels, light text, an accent for what can be pressed.
namespace Look {
inline const engine::Color kPanel{0.09f, 0.11f, 0.13f, 0.94f};
inline const engine::Color kShade{0.0f, 0.0f, 0.0f, 0.55f};
inline const engine::Color kText{0.95f, 0.96f, 0.97f, 1.0f};
inline const engine::Color kDim{0.70f, 0.74f, 0.78f, 1.0f};
inline const engine::Color kAccent{0.93f, 0.55f, 0.18f, 1.0f};
inline const engine::Color kButton{0.20f, 0.24f, 0.28f, 1.0f};
}  // namespace Look

// Builders of the menus' pieces, in canvas units.
engine::SceneObject& UiNode(engine::SceneObject& parent, const std::string& name);
engine::RectTransform& RectOf(engine::SceneObject& o);
// A rounded rectangle of `color` filling `o`'s rectangle.
void Fill(engine::SceneObject& o, const engine::Color& color, float cornerRadius = 0.0f);
// A rounded panel of `size` centred in `parent`, with a title along its top.
engine::SceneObject& TitledPanel(engine::SceneObject& parent, const std::string& name, engine::Vec2 size,
                                 const std::string& title);
// A full-screen darkening behind a screen's panel.
engine::SceneObject& Shade(engine::SceneObject& parent);
engine::Text& Label(engine::SceneObject& parent, const std::string& name, const std::string& text, float size,
                    engine::TextAlign align = engine::TextAlign::Left, bool bold = false);
Scripts::UI::Components::TextButton& MenuButton(engine::SceneObject& parent, const std::string& name,
                                                const std::string& text, std::function<void()> onClick,
                                                const engine::Color& fill = Look::kButton);

// A vertically scrolling list clipped to `view`'s rectangle; rows go under the returned content.
struct ScrollList {
    engine::ScrollRect* scroll = nullptr;
    engine::SceneObject* content = nullptr;
};
ScrollList VerticalScroll(engine::SceneObject& view, float spacing, float padding);

// A row of the settings: a caption on the left, the control on the right.
engine::SceneObject& SettingRow(engine::SceneObject& list, const std::string& name, const std::string& caption);
engine::Slider& SliderIn(engine::SceneObject& row, float min, float max, bool wholeNumbers,
                         std::function<std::string(float)> format);
Scripts::UI::Components::OptionSelector& SelectorIn(engine::SceneObject& row, std::vector<std::string> options);
engine::Text& SectionTitle(engine::SceneObject& list, const std::string& text);

}  // namespace Content::Ui
