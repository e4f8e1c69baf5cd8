#pragma once

#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/WaitHandle.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace Scripts::Audio {

// The riding scene's volumes: the master volume is the listener's global volume (linear), the
// bike, rider and environment volumes are the "MasterVolume" of their mixers (normalised 0..1
// written as decibels). Fades move the listener volume on unscaled time, so they finish while the
// game stands still (a menu, the tutorial). The scene starts silent: creation sets the listener
// volume to 0 and the next fade-in brings it up to the user's master volume.
class AudioManager : public engine::Component {
public:
    static AudioManager* Instance() { return s_instance; }
    // The manager of `runtime`'s scenes, where several runtimes live side by side (a replay's
    // spare worlds); null when it has none.
    static AudioManager* Of(const engine::Runtime& runtime);

    engine::AudioMixerPtr _bikeMixer;
    engine::AudioMixerPtr _riderMixer;
    engine::AudioMixerPtr _environmentMixer;
    float _defaulMasterVolume = 1.0f;  // what a fade-in goes to: the user's master volume

    void SetMasterVolume(float volume);
    void SetDefaultMasterVolume(float volume) { _defaulMasterVolume = volume; }
    void SetBikeVolume(float volume);
    void SetRiderVolume(float volume);
    void SetEnvironmentVolume(float volume);

    engine::WaitHandle FadeOut(float duration);
    engine::WaitHandle FadeIn(float duration);
    void StopFade();

    // The listener volume of a runtime (1 where it has no audio engine).
    static float ListenerVolume(engine::Runtime& runtime);
    static void SetListenerVolume(engine::Runtime& runtime, float volume);
    // A tween of the listener volume from where it stands to `to`, on unscaled time.
    static engine::Tween FadeListener(engine::Runtime& runtime, float to, float duration);

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class AudioFader;
    static inline AudioManager* s_instance = nullptr;
    static inline std::vector<AudioManager*> s_live;
    engine::Tween _fadeOutTween;
    engine::Tween _fadeInTween;
};

}  // namespace Scripts::Audio
