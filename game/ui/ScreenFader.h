#pragma once

#include "engine/core/WaitHandle.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class CanvasGroup;
class Runtime;
}  // namespace engine

namespace Scripts::UI {

// The full-screen fade to black over everything else on screen. Made on first use on an object of
// its own, "ScreenFader", kept across scene loads. Fades run on unscaled time, so a fade behind a
// menu that stopped the game still finishes.
class ScreenFader : public engine::Component {
public:
    static constexpr int kSortingOrder = 32000;  // above every other canvas

    static ScreenFader& Instance(engine::Runtime& runtime);

    // To black, and back to the picture; each returns the fade's wait handle.
    engine::WaitHandle FadeOut(float duration);
    engine::WaitHandle FadeIn(float duration);
    void StopFade();
    // 0 the picture, 1 black.
    float Alpha() const;

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnDestroy() override { StopFade(); }

private:
    engine::WaitHandle FadeTo(float alpha, float duration);
    void SetAlpha(float alpha);

    engine::CanvasGroup* _group = nullptr;
    engine::SceneObject* _curtain = nullptr;
    engine::Tween _fadeTween;
};

}  // namespace Scripts::UI
