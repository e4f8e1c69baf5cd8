/*
 * Dims a canvas group after a real-time wait, run as a routine that restarts when the last use
 * ends. Uses are counted: the first one stops the countdown and the fade and restores full
 * opacity, nested ones only change the count.
 */
#include "game/ui/GroupTimeoutFade.h"

#include "engine/scene/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"

namespace Scripts::UI {

void GroupTimeoutFade::OnCreate() { _group = Object().GetComponent<engine::CanvasGroup>(); }

void GroupTimeoutFade::OnEnable() {
    if (_wasRunningBeforeDisable) StartTimeout();
}

void GroupTimeoutFade::StartTimeout() {
    StopRoutine(timeoutRoutine);
    timeoutRoutine = StartRoutine(Timeout());
}

engine::Routine GroupTimeoutFade::Timeout() {
    // Stays set until the frame after the fade begins, so OnEnable can restart a countdown that a
    // disable cut short.
    _wasRunningBeforeDisable = true;
    co_await engine::WaitRealSeconds{timeOut};
    if (_group) {
        engine::CanvasGroup* group = _group;
        _fade.Kill();
        _fade = engine::Tweens::Of(GetRuntime())
                    .To<float>(group->alpha, targetAlpha, fadeTime, [group](const float& a) { group->alpha = a; })
                    .SetUnscaledTime();
    }
    co_await engine::NextFrame{};
    _wasRunningBeforeDisable = false;
}

void GroupTimeoutFade::focus() {
    if (_focused == 0) {
        StopRoutine(timeoutRoutine);
        _fade.Kill();
        if (_group) _group->alpha = 1.0f;
    }
    ++_focused;
}

void GroupTimeoutFade::unfocus() {
    --_focused;
    if (_focused == 0) StartTimeout();
}

}  // namespace Scripts::UI
