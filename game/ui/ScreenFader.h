#pragma once

#include <functional>
#include <vector>

#include "engine/core/WaitHandle.h"
#include "engine/scene/Component.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace engine {
class Runtime;
class UiImage;
}  // namespace engine

namespace Scripts::UI {

// Covers the whole screen with black and takes it away again. Made on first use on an object of
// its own, "ScreenFader", kept across scene loads, drawn above every other canvas; it takes no
// pointers, so it never blocks a touch. The screen is black from its creation until the first
// fade-in. Fades run on unscaled time, so they finish behind a menu that stopped the game.
class ScreenFader : public engine::Component {
public:
    static constexpr int kSortingOrder = 32767;

    static ScreenFader& Instance(engine::Runtime& runtime);
    // The fader if one was made on this runtime, without making it.
    static ScreenFader* Existing(const engine::Runtime& runtime);

    engine::WaitHandle FadeOut(float duration);
    engine::WaitHandle FadeIn(float duration);

    // The black's opacity now, 0..1.
    float Alpha() const;
    // Drawn between the start of a fade-out and the end of the next completed fade-in.
    bool Covering() const;

    // Each called once when the next fade of its kind completes (not when it is killed), then
    // cleared.
    std::function<void()> OnFadeOutComplete;
    std::function<void()> OnFadeInComplete;

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnDestroy() override;

private:
    static std::vector<ScreenFader*> s_instances;  // one per runtime

    // The black's alpha to `to` on unscaled time, `done` on completion.
    engine::Tween Fade(float to, float duration, engine::Easing easing, std::function<void()> done);

    engine::UiImage* _background = nullptr;
    engine::Tween _fadeOut;
    engine::Tween _fadeIn;
};

}  // namespace Scripts::UI
