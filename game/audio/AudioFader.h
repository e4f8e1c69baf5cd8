#pragma once

#include "engine/core/WaitHandle.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Runtime;
}

namespace Scripts::Audio {

// Sound fades in every scene: with an audio manager loaded it hands the fade to it (so a fade-in
// goes to the user's master volume), otherwise it moves the listener volume between 0 and 1
// itself. Made on first use on an object of its own, "AudioFader", kept across scene loads.
class AudioFader : public engine::Component {
public:
    static AudioFader& Instance(engine::Runtime& runtime);

    engine::WaitHandle FadeOut(float duration);
    engine::WaitHandle FadeIn(float duration);
    void StopFade();

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnDestroy() override { StopFade(); }

private:
    engine::Tween _fadeOutTween;
    engine::Tween _fadeInTween;
};

}  // namespace Scripts::Audio
