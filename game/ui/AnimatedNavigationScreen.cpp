/*
 * Show and Hide each choose an animation, stop the opposite tween and hand over to Play, which
 * moves one shared progress value that Apply turns into alpha, scale and position. Slides are
 * measured from the position Initialize stored, so that has to run first. Input is shut off at the
 * start of either move and comes back only when a show completes. A completed hide deactivates the
 * object.
 */
#include "game/ui/AnimatedNavigationScreen.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Scripts::UI::Navigation {

std::shared_ptr<const NavigationAnimation> AnimatedNavigationScreen::HiddenByDefault() {
    auto hide = std::make_shared<NavigationAnimation>();
    hide->ToVisible = false;
    return hide;
}

void AnimatedNavigationScreen::Initialize() {
    NavigationScreen::Initialize();
    if (!CanvasGroup) CanvasGroup = Object().GetComponent<engine::CanvasGroup>();
    if (!CanvasGroup) CanvasGroup = &Object().AddComponent<engine::CanvasGroup>();
    if (!Rect) Rect = Object().GetComponent<engine::RectTransform>();
    if (Rect) {
        engine::Canvas* root = Rect->RootCanvas();
        _canvasSize = root ? root->CanvasSize() : engine::Vec2(0.0f);
        // This is the resting place every slide starts from or returns to. Initializing again in
        // the middle of a slide would store the shifted position as the new rest.
        _refPosition = Rect->anchoredPosition;
    }
    _refScale = 1.0f;
}

void AnimatedNavigationScreen::SetTakesInput(bool takes) {
    if (CanvasGroup) {
        CanvasGroup->interactable = takes;
        CanvasGroup->blocksRaycasts = takes;
    }
}

void AnimatedNavigationScreen::Show(bool reentering) {
    if (!CanvasGroup) Initialize();
    SetTakesInput(false);
    // Re-entering plays the hide backwards: with the default fade out, progress runs from 1 to 0
    // and alpha, being 1 - progress, rises from 0 to 1.
    const NavigationAnimation& animation = reentering ? *HideAnimation : *ShowAnimation;
    Object().SetActive(true);
    // Both tweens write the same progress, and the hide's completion would switch off the object
    // just activated.
    _hideTween.Kill();
    OnShowStart();
    OnShowStartEvent();
    _showTween = Play(animation, reentering, [this](float t) { OnShowUpdate(t); });
    _showTween.OnComplete([this] {
        OnShowComplete();
        OnShowCompletedEvent();
        SetTakesInput(true);
    });
}

void AnimatedNavigationScreen::Hide(bool returning) {
    if (!CanvasGroup) Initialize();
    SetTakesInput(false);
    const NavigationAnimation& animation = returning ? *ShowAnimation : *HideAnimation;
    _showTween.Kill();
    OnHideStart();
    OnHideStartEvent();
    _hideTween = Play(animation, returning, [this](float t) { OnHideUpdate(t); });
    _hideTween.OnComplete([this] {
        OnHideComplete();
        OnHideCompletedEvent();
        Object().SetActive(false);
        SetTakesInput(false);
    });
}

engine::Tween AnimatedNavigationScreen::Play(const NavigationAnimation& animation, bool reverse,
                                             std::function<void(float)> onUpdate) {
    const float end = reverse ? 0.0f : 1.0f;
    _progress = 1.0f - end;
    // Applied at once so that the screen takes its starting look without waiting for the tween's
    // first update.
    Apply(animation);
    // The animation is copied: the tween may outlive a change of the screen's animations.
    engine::Tween tween = engine::Tweens::Of(GetRuntime())
                              .To(_progress, end, animation.Duration,
                                  [this, animation](const float& p) {
                                      _progress = p;
                                      Apply(animation);
                                  })
                              .SetEasing(animation.Ease)
                              .SetUnscaledTime();
    if (onUpdate) tween.OnUpdate(std::move(onUpdate));
    return tween;
}

void AnimatedNavigationScreen::Apply(const NavigationAnimation& animation) {
    const float clamped = std::clamp(_progress, 0.0f, 1.0f);
    if (animation.AnimateAlpha && CanvasGroup) CanvasGroup->alpha = animation.ToVisible ? _progress : 1.0f - _progress;
    if (animation.AnimateScale && Rect) {
        // The clamped progress keeps an easing that overshoots within the two factors. From 0.8 to
        // 1.0, progress 0.5 gives 0.9.
        Rect->scale = _refScale * (animation.ScaleStartMult + clamped * (animation.ScaleEndMult - animation.ScaleStartMult));
    }
    if (animation.AnimatePosition) UpdatePosition(animation, _progress);
}

void AnimatedNavigationScreen::UpdatePosition(const NavigationAnimation& animation, float progress) {
    if (!Rect) return;
    const float p = std::clamp(progress, 0.0f, 1.0f);
    engine::Vec2 d = animation.PositionDelta;
    if (animation.UseScreenAsDelta) d *= _canvasSize;
    // Coming in starts at minus the delta and ends at rest; going out starts at rest and ends at
    // plus the delta. With a delta of 800 across, progress 0.25 gives -600 on the way in and +200
    // on the way out.
    const engine::Vec2 offset = animation.ToVisible ? -d * (1.0f - p) : d * p;
    Rect->anchoredPosition = _refPosition + offset;
}

void AnimatedNavigationScreen::OnDestroy() {
    _showTween.Kill();
    _hideTween.Kill();
}

}  // namespace Scripts::UI::Navigation
