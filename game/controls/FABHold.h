#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/OnScreenControl.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"
#include "game/utilities/CallbackList.h"

namespace engine {
class CanvasGroup;
class RectTransform;
}

namespace Scripts::UI::Components {

// A floating hold button: several commands behind one button. Held for `_holdTime` (game time)
// it pops its actions up one after another; the finger slides onto one and lifts there; every
// action under the lift fires once, and all fold away. A quick tap does nothing. The actions are
// the children (with a canvas group) of this object's first child.
class FABHold : public engine::CopyableComponent<FABHold>, public engine::PointerHandler {
public:
    float _holdTime = 0.5f;             // s, game time
    float _actionAnimationTime = 0.3f;  // s, one action's scale animation
    // Told the screen position where the finger was lifted over the open button.
    Scripts::Utilities::CallbackList<engine::Vec2> OnDragRelease;

    FABHold() { OnDragRelease.Add([](engine::Vec2) {}); }
    FABHold(const FABHold& other)
        : engine::CopyableComponent<FABHold>(other), _holdTime(other._holdTime), _actionAnimationTime(other._actionAnimationTime) {
        OnDragRelease.Add([](engine::Vec2) {});
    }

    uint8_t LoopHooks() const override { return 0; }
    uint32_t PointerKinds() const override { return kDown | kUp; }
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    void SetActionsVisible(bool visible);
    bool ActionsShown() const { return _shown; }
    const std::vector<engine::CanvasGroup*>& Actions() const { return _actions; }

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine HoldRoutine();
    engine::Routine AnimateActions(bool visible);

    engine::RoutineHandle _holdRoutine;
    engine::RoutineHandle _animationRoutine;
    std::vector<engine::CanvasGroup*> _actions;
    std::vector<engine::Tween> _actionsAnimations;
    bool _shown = false;
};

// One action of a floating hold button: presses its control (1 then at once 0) when the finger
// is lifted over it.
class FABActionHold : public engine::CopyableComponent<FABActionHold, engine::OnScreenControl> {
public:
    std::string _control;

    std::string ControlPath() const override { return _control; }
    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnRelease(const engine::Vec2& screen);
    engine::RectTransform* _rect = nullptr;
    FABHold* _fab = nullptr;
    Scripts::Utilities::CallbackToken _token;
};

}  // namespace Scripts::UI::Components
