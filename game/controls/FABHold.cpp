/*
 * Runs a button that opens its actions after a hold, together with the actions themselves. A press
 * starts a timed routine, and a lift before it ends cancels it. A lift while the button is open
 * sends the screen position through OnDragRelease. Each action subscribes to that list at start,
 * tests the point against its own rectangle and pulses its control on a hit.
 */
#include "game/controls/FABHold.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Scripts::UI::Components {

namespace {
// Pause between one action starting to grow (or shrink) and the next, in real time.
constexpr double kActionStagger = 0.1;
}  // namespace

void FABHold::OnStart() {
    _actions.clear();
    if (!Object().Children().empty()) {
        for (engine::SceneObject* child : Object().Children().front()->Children()) {
            if (engine::CanvasGroup* group = child->GetComponent<engine::CanvasGroup>()) _actions.push_back(group);
        }
    }
    // One tween slot per action, under the same index as in _actions.
    _actionsAnimations.assign(_actions.size(), engine::Tween{});
    if (_actions.empty()) {
        engine::Log::Warning(
            engine::Format("The floating button {0} has no action, it won't provide any behaviour", Object().Name()));
        SetEnabled(false);
    }
}

void FABHold::OnDestroy() {
    for (engine::Tween& t : _actionsAnimations) t.Kill();
}

engine::Routine FABHold::HoldRoutine() {
    co_await engine::WaitSeconds{_holdTime};
    // With the handle cleared, a lift from here on is handled as a release over the open button
    // and not as a cancelled hold.
    _holdRoutine = {};
    SetActionsVisible(true);
}

void FABHold::OnPointerDown(engine::PointerEventData&) {
    // A second press before the lift restarts the hold from zero.
    StopRoutine(_holdRoutine);
    _holdRoutine = StartRoutine(HoldRoutine());
}

void FABHold::OnPointerUp(engine::PointerEventData& data) {
    if (IsRoutineRunning(_holdRoutine)) {
        StopRoutine(_holdRoutine);
        _holdRoutine = {};
        return;
    }
    if (!_shown) return;
    // Listeners hear of the lift before the fold begins, so they test the actions as they stand
    // under the finger.
    OnDragRelease.Invoke(data.position);
    SetActionsVisible(false);
}

void FABHold::SetActionsVisible(bool visible) {
    // An opening still in progress is stopped first, or it would go on growing actions while the
    // fold shrinks them.
    StopRoutine(_animationRoutine);
    _shown = visible;
    _animationRoutine = StartRoutine(AnimateActions(visible));
}

engine::Routine FABHold::AnimateActions(bool visible) {
    const float target = visible ? 1.0f : 0.0f;
    const int count = static_cast<int>(_actions.size());
    for (int k = 0; k < count; ++k) {
        // Opening goes first to last and folding last to first: three actions run 0, 1, 2 and then
        // 2, 1, 0.
        const size_t i = static_cast<size_t>(visible ? k : count - 1 - k);
        engine::RectTransform* rect = _actions[i]->Object().GetComponent<engine::RectTransform>();
        // By default a tween (0.3 s) outlasts the pause (0.1 s), so one from the opposite
        // direction may still be writing this scale. The new tween starts from whatever scale was
        // reached.
        _actionsAnimations[i].Kill();
        if (rect) {
            _actionsAnimations[i] = engine::Tweens::Of(GetRuntime())
                                        .To<float>(rect->scale, target, _actionAnimationTime, [rect](const float& s) { rect->scale = s; })
                                        .SetEasing(engine::Easing::OutQuart);
        }
        co_await engine::WaitRealSeconds{kActionStagger};
    }
}

void FABActionHold::OnStart() {
    _rect = Object().GetComponent<engine::RectTransform>();
    _fab = Object().Parent() ? Object().Parent()->GetComponentInParent<FABHold>() : nullptr;
    if (!_fab) {
        engine::Log::Warning(engine::Format("The action {0} has no parent FAB and will be disabled", Object().Name()));
        SetEnabled(false);
        return;
    }
    _token = _fab->OnDragRelease.Add([this](engine::Vec2 p) { OnRelease(p); });
}

void FABActionHold::OnDestroy() {
    // The button may be destroyed before its actions, and its list is left alone then.
    if (_fab && !_fab->IsDestroyed()) _fab->OnDragRelease.Remove(_token);
}

void FABActionHold::OnRelease(const engine::Vec2& screen) {
    if (!IsActiveAndEnabled() || !_rect || !engine::RectTransform::RectangleContainsScreenPoint(*_rect, screen)) return;
    SendValueToControl(1.0f);
    SendValueToControl(0.0f);
}

}  // namespace Scripts::UI::Components
