#include "game/ui/ScreenFader.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace Scripts::UI {

ScreenFader& ScreenFader::Instance(engine::Runtime& runtime) {
    if (ScreenFader* existing = runtime.Scenes().FindComponent<ScreenFader>(true)) return *existing;
    engine::SceneObject& object = runtime.Scenes().CreateObject("ScreenFader");
    runtime.Scenes().KeepAcrossLoads(object);
    object.AddComponent<engine::RectTransform>();
    object.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    engine::SceneObject& curtain = object.CreateChild("Curtain");
    curtain.AddComponent<engine::RectTransform>().Stretch();
    auto& image = curtain.AddComponent<engine::UiImage>();
    image.color = engine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    ScreenFader& fader = object.AddComponent<ScreenFader>();
    fader._group = &curtain.AddComponent<engine::CanvasGroup>();
    fader._curtain = &curtain;
    fader.SetAlpha(0.0f);
    curtain.SetActive(false);
    return fader;
}

engine::WaitHandle ScreenFader::FadeOut(float duration) { return FadeTo(1.0f, duration); }

engine::WaitHandle ScreenFader::FadeIn(float duration) { return FadeTo(0.0f, duration); }

void ScreenFader::StopFade() { _fadeTween.Kill(); }

float ScreenFader::Alpha() const { return _group ? _group->alpha : 0.0f; }

engine::WaitHandle ScreenFader::FadeTo(float alpha, float duration) {
    StopFade();
    // Shown while it fades so that it takes the touches: nothing under a fading screen is pressed.
    _curtain->SetActive(true);
    _fadeTween = engine::Tweens::Of(GetRuntime())
                     .To<float>(Alpha(), alpha, duration, [this](const float& a) { SetAlpha(a); })
                     .SetUnscaledTime()
                     .OnComplete([this, alpha] {
                         SetAlpha(alpha);
                         _curtain->SetActive(alpha > 0.0f);
                     });
    return _fadeTween.Wait();
}

void ScreenFader::SetAlpha(float alpha) {
    if (!_group) return;
    _group->alpha = alpha;
}

}  // namespace Scripts::UI
