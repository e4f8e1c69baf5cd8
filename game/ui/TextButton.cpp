/*
 * Colours a button's label by its enabled state, and passes links clicked in a text to an opener.
 * Both components find their text in OnCreate and skip the label or the click when there is none.
 */
#include "game/ui/TextButton.h"

#include "engine/platform/WebAddress.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"

namespace Scripts::UI::Components {

namespace {
bool (*s_opener)(std::string_view) = &engine::WebAddress::Open;
}  // namespace

void TextButton::OnCreate() {
    for (engine::SceneObject* child : Object().Children()) {
        if ((_text = child->GetComponentInChildren<engine::Text>(true))) break;
    }
}

void TextButton::interactable(bool value) {
    // The base goes first, because UpdateLabel reads the state back through interactable().
    engine::Button::interactable(value);
    UpdateLabel();
}

void TextButton::UpdateLabel() {
    if (_text) _text->color = interactable() ? TextEnabledColor : TextDisabledColor;
}

// Null brings back the default opener, so s_opener can be called unchecked; every HyperlinkOpener
// shares it.
void HyperlinkOpener::SetOpener(bool (*opener)(std::string_view)) { s_opener = opener ? opener : &engine::WebAddress::Open; }

void HyperlinkOpener::OnCreate() { _text = Object().GetComponent<engine::Text>(); }

void HyperlinkOpener::OnPointerClick(engine::PointerEventData& data) {
    if (!_text) return;
    // Only http and https addresses are handed to the browser (the opener refuses the rest).
    if (auto link = _text->FindLink(data.position)) s_opener(*link);
}

}  // namespace Scripts::UI::Components
