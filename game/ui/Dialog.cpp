/*
 * Locks a dialog's accept button until its text is scrolled to the end, and passes the collected
 * listeners to the buttons. OnStart takes the first scroll view found among the children; OnFrame
 * compares its position with the threshold while the button is locked.
 */
#include "game/ui/Dialog.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace Scripts::UI::Components {

void Dialog::OnStart() {
    _scrollRect = nullptr;
    for (engine::SceneObject* child : Object().Children()) {
        if ((_scrollRect = child->GetComponentInChildren<engine::ScrollRect>())) break;
    }
    if (_scrollRect && AcceptButton) {
        AcceptButton->interactable(false);
        // Position 1 is the top and 0 the end, so the dialog opens unread.
        _scrollRect->verticalNormalizedPosition(1.0f);
    }
    if (AcceptButton) {
        for (const auto& action : _onAccept) AcceptButton->onClick.AddListener(action);
    }
    if (CancelButton) {
        for (const auto& action : _onCancel) CancelButton->onClick.AddListener(action);
    }
}

void Dialog::OnFrame() {
    if (!_scrollRect || !AcceptButton || AcceptButton->interactable()) return;
    if (_scrollRect->verticalNormalizedPosition() < _scrollThreshold) AcceptButton->interactable(true);
}

}  // namespace Scripts::UI::Components
