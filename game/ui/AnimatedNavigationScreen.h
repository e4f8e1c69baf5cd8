#pragma once

#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "game/ui/NavigationScreen.h"
#include "game/utilities/CallbackList.h"

namespace engine {
class CanvasGroup;
class RectTransform;
}  // namespace engine

namespace Scripts::UI::Navigation {

// How a screen comes in or goes out: fade, scale and slide over a duration.
struct NavigationAnimation {
    float ScaleStartMult = 1.0f;  // scale factor at progress 0
    float ScaleEndMult = 1.0f;    // scale factor at progress 1
    engine::Easing Ease = engine::Easing::OutExpo;
    bool AnimateAlpha = true;
    bool AnimateScale = true;
    bool AnimatePosition = false;
    engine::Vec2 PositionDelta{0.0f, 0.0f};  // offset of the move
    bool UseScreenAsDelta = true;            // PositionDelta is a fraction of the canvas size
    float Duration = 0.5f;                   // s, unscaled
    bool ToVisible = true;                   // brings the screen in (true) or takes it out
};

// A screen that fades, scales and slides itself in and out on unscaled time, so menus animate
// while the game stands still. A back move plays the forward move's animations in reverse.
class AnimatedNavigationScreen : public engine::CopyableComponent<AnimatedNavigationScreen, NavigationScreen> {
public:
    std::shared_ptr<const NavigationAnimation> ShowAnimation = std::make_shared<NavigationAnimation>();
    std::shared_ptr<const NavigationAnimation> HideAnimation = HiddenByDefault();
    engine::CanvasGroup* CanvasGroup = nullptr;  // on the screen's object when not set
    engine::RectTransform* Rect = nullptr;       // on the screen's object when not set
    Scripts::Utilities::CallbackList<> OnShowStartEvent, OnShowCompletedEvent, OnHideStartEvent, OnHideCompletedEvent;

    AnimatedNavigationScreen() = default;
    AnimatedNavigationScreen(const AnimatedNavigationScreen& other)
        : engine::CopyableComponent<AnimatedNavigationScreen, NavigationScreen>(other), ShowAnimation(other.ShowAnimation),
          HideAnimation(other.HideAnimation) {
        IsDefault = other.IsDefault;
    }

    void Initialize() override;
    void Show(bool reentering) override;
    void Hide(bool returning) override;

    // Runs an animation from progress 1 - e to e (e = 0 when reversed) and returns its tween.
    engine::Tween Play(const NavigationAnimation& animation, bool reverse, std::function<void(float)> onUpdate);
    void UpdatePosition(const NavigationAnimation& animation, float progress);
    float Progress() const { return _progress; }
    bool IsAnimating() const { return _showTween.IsActive() || _hideTween.IsActive(); }

    // The default hide: a fade out.
    static std::shared_ptr<const NavigationAnimation> HiddenByDefault();

protected:
    virtual void OnHideStart() {}
    virtual void OnShowStart() {}
    virtual void OnShowUpdate(float) {}
    virtual void OnShowComplete() {}
    virtual void OnHideUpdate(float) {}
    virtual void OnHideComplete() {}
    void OnDestroy() override;

private:
    void Apply(const NavigationAnimation& animation);
    void SetTakesInput(bool takes);

    engine::Tween _showTween, _hideTween;
    engine::Vec2 _refPosition{0.0f};
    float _refScale = 1.0f;
    engine::Vec2 _canvasSize{0.0f};
    float _progress = 0.0f;
};

}  // namespace Scripts::UI::Navigation
