#pragma once

#include "engine/ui/Selectable.h"

namespace engine {
class Text;
}

namespace Scripts::UI::Components {

// A button whose label takes one colour while the button is enabled and another when it is not.
class TextButton : public engine::Button {
public:
    engine::Color TextEnabledColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color TextDisabledColor{1.0f, 1.0f, 1.0f, 0.4f};

    using engine::Button::interactable;
    void interactable(bool value) override;
    engine::Text* Label() const { return _text; }

protected:
    void OnCreate() override;
    void OnStart() override { UpdateLabel(); }

private:
    void UpdateLabel();
    engine::Text* _text = nullptr;
};

// Opens the link under a click or tap in the rich-text label on its object, in the browser.
class HyperlinkOpener : public engine::Component, public engine::PointerHandler {
public:
    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return kClick; }
    void OnPointerClick(engine::PointerEventData& data) override;
    // What opens an address; the platform's browser opener unless a test replaces it.
    static void SetOpener(bool (*opener)(std::string_view address));

protected:
    void OnCreate() override;

private:
    engine::Text* _text = nullptr;
};

}  // namespace Scripts::UI::Components
