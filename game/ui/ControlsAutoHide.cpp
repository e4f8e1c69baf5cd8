/*
 * Switches a canvas group between full and zero opacity by the kind of input last used. While the
 * component is enabled, an input observer hides the group on a non-zero value from a real keyboard
 * or gamepad, and a pointer listener shows it again on a press. Both go through SetShown, and both
 * are removed on disable.
 */
#include "game/ui/ControlsAutoHide.h"

#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"

namespace Scripts::UI {

void ControlsAutoHide::OnCreate() { _group = Object().GetComponent<engine::CanvasGroup>(); }

void ControlsAutoHide::SetShown(bool shown) {
    // Recorded even without a group, so Shown() and Toggle() stay consistent.
    _shown = shown;
    if (_group) _group->alpha = shown ? 1.0f : 0.0f;
}

void ControlsAutoHide::OnEnable() {
    _input = GetRuntime().FindService<engine::InputSystem>();
    _ui = &engine::UiSystem::Of(GetRuntime());
    if (_input) {
        _observer = _input->AddObserver([this](const engine::InputControl& control, const engine::InputValue& value, double) {
            const engine::InputDevice& device = control.Device();
            // On-screen controls and replays write to virtual devices; only real hardware hides.
            if (device.IsVirtual() || value.Magnitude() <= 0.0f) return;
            if (device.LayoutName() == "Keyboard" || device.LayoutName() == "Gamepad") SetShown(false);
        });
    }
    _pointerListener = _ui->Events().onAnyPointerDown.AddListener([this](const engine::PointerEventData&) { SetShown(true); });
}

void ControlsAutoHide::OnDisable() {
    if (_input) _input->RemoveObserver(_observer);
    if (_ui) _ui->Events().onAnyPointerDown.RemoveListener(_pointerListener);
}

}  // namespace Scripts::UI
