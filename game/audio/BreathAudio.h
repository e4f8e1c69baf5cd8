#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"
#include "game/utilities/Limit.h"

namespace engine {
class AudioSource;
}

namespace Scripts::Vehicle::Audio {
class BikeAudio;
}

namespace Scripts::Rider::Audio {

// The rider's breath. While the rider pedals, effort builds up; after a random amount of it the
// rider takes an audible breath of random length and pitch, faded in and out through the rider
// mixer's "BreathVolume" and "BreathPitchShift". Stopping pedalling starts the effort over.
class BreathAudio : public engine::Component {
public:
    Utilities::Limit Pitch{0.9f, 1.1f};
    Utilities::Limit EffortTime{2.0f, 4.0f};      // s of continuous pedalling between breaths
    Utilities::Limit BreathDuration{0.8f, 1.2f};  // s
    float _volumeFadeTime = 0.5f;
    // Breath clips to choose from, one at random per breath; when empty the source's own clip plays.
    std::vector<engine::AudioClipPtr> Clips;

    void Pause() { SetEnabled(false); }
    void Resume() { SetEnabled(true); }
    // The rider came off the bike: silence the breath until Enable. The crash manager calls these
    // two from its ragdoll and restore events.
    void Disable();
    void Enable();
    // Offline renders of a ride must come out the same every time: the scene fixes the seed.
    void SetSeed(uint32_t seed) { _random.seed(seed); }

    bool MakingEffort() const { return _makingEffort; }
    float EffortAccumulated() const { return _effortTime; }
    engine::AudioSource* Source() const { return _breathAudioSource; }
    int BreathsTaken() const { return _breaths; }

    uint8_t LoopHooks() const override { return kFrameHook; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    float Random(const Utilities::Limit& limit);
    void SetVolume(float normalized);

    Vehicle::Audio::BikeAudio* _audioManager = nullptr;
    engine::AudioSource* _breathAudioSource = nullptr;
    engine::AudioMixerGroup* _mixerGroup = nullptr;
    float _timeToBreath = 0.0f;
    float _effortTime = 0.0f;
    float _playElapsed = 0.0f;
    float _fadeOutStart = 0.0f;
    float _breathPlaytime = 0.0f;
    std::string _mixerVolumeParameter = "BreathVolume";
    std::string _mixerPitchShiftParameter = "BreathPitchShift";
    bool _makingEffort = false;
    float _defaultVolume = 1.0f;
    int _breaths = 0;
    std::mt19937 _random{std::random_device{}()};
};

}  // namespace Scripts::Rider::Audio
