/*
 * Keeps one item per option and shows the active one. OnStart copies the template for each label,
 * then shows the option chosen so far; later changes go through Value and ShowItem. _activeOption
 * is the position in the list, while callers and listeners get the reported value.
 */
#include "game/ui/OptionSelector.h"

#include <algorithm>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Scripts::UI::Components {

int OptionSelector::Value() const {
    // With 4 options inverted, position 0 reports 3 and position 3 reports 0. The setter applies
    // the same formula, which is its own inverse.
    return InvertIndices ? static_cast<int>(Options.size()) - 1 - _activeOption : _activeOption;
}

void OptionSelector::Value(int v) {
    ShowItem(InvertIndices ? static_cast<int>(Options.size()) - 1 - v : v);
    OnOptionChange.Invoke(v);
}

void OptionSelector::ShowItem(int n) {
    // Before OnStart there are no items, so ShowItem only stores the index; OnStart shows it
    // later.
    auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < _optionsTransforms.size(); };
    if (!_optionsTransforms.empty()) {
        if (valid(_activeOption)) _optionsTransforms[static_cast<size_t>(_activeOption)]->Object().SetActive(false);
        if (valid(n)) _optionsTransforms[static_cast<size_t>(n)]->Object().SetActive(true);
    }
    _activeOption = n;
}

void OptionSelector::NextOption() {
    // The end is tested on the position but the step is made on the reported value: inverted,
    // position 1 of 4 reports 2, and setting 1 leads to position 2.
    if (_activeOption < static_cast<int>(Options.size()) - 1) Value(Value() + (InvertIndices ? -1 : 1));
}

void OptionSelector::PrevOption() {
    if (_activeOption > 0) Value(Value() + (InvertIndices ? 1 : -1));
}

void OptionSelector::OnStart() {
    if (Object().Children().empty()) return;
    _optionTemplate = Object().Children().front()->GetComponent<engine::RectTransform>();
    if (!_optionTemplate) return;
    _preferredWidth = _optionTemplate->sizeDelta.x;
    float widest = 0.0f;
    engine::SceneManager& scenes = GetRuntime().Scenes();
    for (const std::string& label : Options) {
        engine::SceneObject& item = scenes.Instantiate(_optionTemplate->Object(), Object());
        item.SetName(label);
        if (engine::Text* text = item.GetComponent<engine::Text>()) {
            text->text = label;
            widest = std::max(widest, text->PreferredWidth());
        }
        auto* rect = item.GetComponent<engine::RectTransform>();
        _optionsTransforms.push_back(rect);
        item.SetActive(false);
    }
    if (widest > _preferredWidth) {
        for (engine::RectTransform* rect : _optionsTransforms) rect->sizeDelta.x = widest;
    }
    _optionTemplate->Object().SetActive(false);
    const int active = _activeOption;
    // No item has index -1, so ShowItem hides nothing and just turns on the active item, without
    // raising OnOptionChange.
    _activeOption = -1;
    ShowItem(active);
}

}  // namespace Scripts::UI::Components
