/*
 * Turns finger movement into control values relative to the touch-down point, which OnPointerDown
 * must store before a drag is measured.
 */
#include "game/controls/TouchDrag.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/UiSystem.h"
#include "game/controls/ControlPathCheck.h"
#include "game/utilities/ExtensionMethods.h"

namespace Scripts::UI::Controls {

void TouchDrag::OnStart() { EnsureControlPath(*this); }

void TouchDrag::OnPointerDown(engine::PointerEventData& data) { _pointerDownPos = data.position; }

void TouchDrag::OnDrag(engine::PointerEventData& data) {
    const engine::UiSystem* ui = engine::UiSystem::Find(GetRuntime());
    const engine::Vec2 screen = ui ? ui->ScreenSize() : engine::Vec2(0.0f);
    // A missing UI system counts as a zero-sized screen, and returning here also avoids dividing
    // by zero below.
    if (screen.x <= 0.0f || screen.y <= 0.0f) return;
    // On a 2000 by 1000 screen, an offset of (500, 250) gives (0.5, 0.5).
    engine::Vec2 v = (data.position - _pointerDownPos) / (screen / 2.0f);
    Scripts::Utilities::ExtensionMethods::Clamp(v, -1.0f, 1.0f);
    SendValueToControl(v);
}

void TouchDrag::OnPointerUp(engine::PointerEventData&) { SendValueToControl(engine::Vec2(0.0f)); }

void TouchButton::OnStart() { EnsureControlPath(*this); }

}  // namespace Scripts::UI::Controls
