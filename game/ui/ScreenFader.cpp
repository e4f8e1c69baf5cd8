/*
 * Fades a black full-screen image by tweening its alpha. Instance finds the runtime's fader in
 * s_instances or builds and registers one. FadeOut and FadeIn each kill both tweens before
 * starting their own, so two fades never drive the alpha together, and they return a handle to
 * wait on.
 */
#include "game/ui/ScreenFader.h"

#include <utility>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace Scripts::UI {

std::vector<ScreenFader*> ScreenFader::s_instances;

ScreenFader* ScreenFader::Existing(const engine::Runtime& runtime) {
    for (ScreenFader* fader : s_instances) {
        if (&fader->GetRuntime() == &runtime) return fader;
    }
    return nullptr;
}

ScreenFader& ScreenFader::Instance(engine::Runtime& runtime) {
    if (ScreenFader* existing = Existing(runtime)) return *existing;
    engine::SceneObject& object = runtime.Scenes().CreateObject("ScreenFader");
    runtime.Scenes().KeepAcrossLoads(object);
    object.AddComponent<engine::RectTransform>();
    auto& canvas = object.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas.sortingOrder = kSortingOrder;
    ScreenFader& fader = object.AddComponent<ScreenFader>();

    engine::SceneObject& background = object.CreateChild("Background");
    background.AddComponent<engine::RectTransform>().Stretch();
    auto& image = background.AddComponent<engine::UiImage>();
    image.color = engine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    image.raycastTarget = false;
    fader._background = &image;
    s_instances.push_back(&fader);
    return fader;
}

// A disabled image counts as 0, whatever alpha its colour still holds.
float ScreenFader::Alpha() const { return _background && _background->Enabled() ? _background->color.a : 0.0f; }

bool ScreenFader::Covering() const { return _background && _background->Enabled(); }

engine::Tween ScreenFader::Fade(float to, float duration, engine::Easing easing, std::function<void()> done) {
    engine::UiImage& image = *_background;
    // Starts from the present alpha, so a fade that cuts off another goes on without a jump: a
    // fade-out begun at 0.4 runs from 0.4 to 1 over the full duration.
    return engine::Tweens::Of(GetRuntime())
        .To<float>(image.color.a, to, duration, [&image](const float& a) { image.color.a = a; })
        .SetEasing(easing)
        .SetUnscaledTime()
        .OnComplete(std::move(done));
}

engine::WaitHandle ScreenFader::FadeOut(float duration) {
    // A completed fade-in leaves the image disabled, so without this the new fade would not be
    // seen.
    _background->SetEnabled(true);
    _fadeIn.Kill();
    _fadeOut.Kill();
    _fadeOut = Fade(1.0f, duration, engine::Easing::OutCubic, [this] {
        // The member is cleared before the call, so the callback can set a new one for the next
        // fade.
        if (auto done = std::exchange(OnFadeOutComplete, nullptr)) done();
    });
    return _fadeOut.Wait();
}

engine::WaitHandle ScreenFader::FadeIn(float duration) {
    _fadeOut.Kill();
    _fadeIn.Kill();
    _fadeIn = Fade(0.0f, duration, engine::Easing::InCubic, [this] {
        if (auto done = std::exchange(OnFadeInComplete, nullptr)) done();
        // Comes after the callback, so Covering() is still true when the callback starts.
        _background->SetEnabled(false);
    });
    return _fadeIn.Wait();
}

void ScreenFader::OnDestroy() {
    std::erase(s_instances, this);
    // The tweens' functions hold the image and this fader, so they must not run on after it.
    _fadeOut.Kill();
    _fadeIn.Kill();
}

}  // namespace Scripts::UI
