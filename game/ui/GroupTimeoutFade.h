#pragma once

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class CanvasGroup;
}

namespace Scripts::UI {

// Dims a group of controls after `timeOut` seconds (real time) without use and brings it back to
// full opacity while it is in use. focus() and unfocus() mark the start and end of a use; uses
// nest.
class GroupTimeoutFade : public engine::CopyableComponent<GroupTimeoutFade> {
public:
    float timeOut = 2.0f;      // s, real time
    float fadeTime = 0.1f;     // s
    float targetAlpha = 0.2f;  // opacity when dimmed

    GroupTimeoutFade() = default;
    GroupTimeoutFade(const GroupTimeoutFade& other)
        : engine::CopyableComponent<GroupTimeoutFade>(other), timeOut(other.timeOut), fadeTime(other.fadeTime),
          targetAlpha(other.targetAlpha) {}

    uint8_t LoopHooks() const override { return 0; }
    void focus();
    void unfocus();
    int Focused() const { return _focused; }
    bool TimeoutPending() const { return IsRoutineRunning(timeoutRoutine); }

protected:
    void OnCreate() override;
    void OnStart() override { StartTimeout(); }
    void OnEnable() override;
    void OnDestroy() override { _fade.Kill(); }

private:
    void StartTimeout();
    engine::Routine Timeout();

    engine::CanvasGroup* _group = nullptr;
    engine::RoutineHandle timeoutRoutine;
    engine::Tween _fade;
    int _focused = 0;
    bool _wasRunningBeforeDisable = false;
    bool _started = false;
};

}  // namespace Scripts::UI
