#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/utilities/CallbackList.h"

namespace engine {
class RectTransform;
}

namespace Scripts::UI::Components {

// A one-line chooser: one option of a list shown at a time, stepped with previous and next.
// Its first child, a text item, is the template every option's item is copied from.
class OptionSelector : public engine::CopyableComponent<OptionSelector> {
public:
    bool InvertIndices = false;  // the reported value counts from the end of the list
    std::vector<std::string> Options;
    Scripts::Utilities::CallbackList<int> OnOptionChange;

    OptionSelector() = default;
    OptionSelector(const OptionSelector& other)
        : engine::CopyableComponent<OptionSelector>(other), InvertIndices(other.InvertIndices), Options(other.Options),
          _activeOption(other._activeOption) {}

    uint8_t LoopHooks() const override { return 0; }

    int Value() const;
    // Shows the item and raises OnOptionChange on every assignment, also when nothing changes.
    void Value(int v);
    void NextOption();
    void PrevOption();
    const std::vector<engine::RectTransform*>& Items() const { return _optionsTransforms; }
    float PreferredWidth() const { return _preferredWidth; }

protected:
    void OnStart() override;

private:
    void ShowItem(int n);

    std::vector<engine::RectTransform*> _optionsTransforms;
    float _preferredWidth = 0.0f;
    engine::RectTransform* _optionTemplate = nullptr;
    int _activeOption = 0;
};

}  // namespace Scripts::UI::Components
