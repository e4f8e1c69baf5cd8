#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/UiStage.h"

namespace engine {
class Button;
class ScrollRect;
}  // namespace engine

namespace Scripts::UI::Components {

// A dialog with an accept and an optional cancel button. When its text sits in a scroll view,
// the accept button unlocks only once the user has scrolled to the end (terms of use, changelog).
class Dialog : public engine::CopyableComponent<Dialog> {
public:
    engine::Button* AcceptButton = nullptr;
    engine::Button* CancelButton = nullptr;
    float _scrollThreshold = 0.001f;  // normalised position below which the text counts as read

    // Must be added before the dialog's first frame, when the lists are attached to the buttons.
    void AddOnAcceptListener(std::function<void()> action) { _onAccept.push_back(std::move(action)); }
    void AddOnCancelListener(std::function<void()> action) { _onCancel.push_back(std::move(action)); }
    engine::ScrollRect* ScrollView() const { return _scrollRect; }

    uint8_t LoopHooks() const override { return kFrameHook; }
    LoopPlacement Placement() const override { return engine::UiFramePlacement(); }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::ScrollRect* _scrollRect = nullptr;
    std::vector<std::function<void()>> _onAccept, _onCancel;
};

}  // namespace Scripts::UI::Components
