/*
 * Times and plays the rider's breaths. Pedal events from the hub set a flag, OnFrame turns it into
 * accumulated effort, and once the effort passes a random threshold it starts the source and draws
 * the length of the breath. The same method then shapes the volume from the time played and stops
 * the source. All draws share one generator, so their order matters for a repeatable ride.
 */
#include "game/audio/BreathAudio.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/audio/BikeAudio.h"
#include "game/utilities/ExtensionMethods.h"

namespace Scripts::Rider::Audio {

using Utilities::ExtensionMethods;

void BreathAudio::OnCreate() {
    _breathAudioSource = Object().GetComponent<engine::AudioSource>();
    _audioManager = Object().GetComponentInParent<Vehicle::Audio::BikeAudio>();
    if (!_audioManager) throw engine::NullReferenceError("A BikeAudio component must be attached to a parent Scenelet");
    // The crash manager is looked up here too once the rider can crash; its ragdoll and restore
    // events call Disable and Enable.
}

void BreathAudio::OnStart() {
    _mixerGroup = _breathAudioSource ? _breathAudioSource->outputAudioMixerGroup : nullptr;
    if (_mixerGroup) {
        // Read before the mute below, because this level is the peak that the fades scale to.
        _defaultVolume = ExtensionMethods::GetNormalizedVolume(_mixerGroup->Mixer(), _mixerVolumeParameter);
        SetVolume(0.0f);
    }
    _timeToBreath = Random(EffortTime);
    _audioManager->RegisterPedalBegin([this] { _makingEffort = true; });
    _audioManager->RegisterPedalEnd([this] { _makingEffort = false; });
    _audioManager->RegisterAudioResume([this] { Resume(); });
    _audioManager->RegisterAudioPause([this] { Pause(); });
}

float BreathAudio::Random(const Utilities::Limit& limit) {
    const float u = std::uniform_real_distribution<float>(0.0f, 1.0f)(_random);
    return limit.min + (limit.max - limit.min) * u;
}

void BreathAudio::SetVolume(float normalized) {
    if (_mixerGroup) ExtensionMethods::SetNormalizedVolume(_mixerGroup->Mixer(), _mixerVolumeParameter, normalized);
}

void BreathAudio::OnFrame() {
    if (!_breathAudioSource) return;
    const float dt = GetTime().DeltaTime();
    const bool playing = _breathAudioSource->IsPlaying();
    // Effort counts up only between breaths: letting go of the pedals or an audible breath puts it
    // back to 0.
    _effortTime = _makingEffort && !playing ? _effortTime + dt : 0.0f;
    if (_timeToBreath < _effortTime && !playing) {
        if (_mixerGroup) _mixerGroup->Mixer().SetFloat(_mixerPitchShiftParameter, Random(Pitch));
        if (!Clips.empty())
            _breathAudioSource->clip = Clips[std::uniform_int_distribution<size_t>(0, Clips.size() - 1)(_random)];
        _breathAudioSource->Play();
        ++_breaths;
        _timeToBreath = Random(EffortTime);
        _playElapsed = 0.0f;
        const float b = Random(BreathDuration);
        // A length of 1.2 s with a 0.5 s fade rises until 0.5, holds until 0.7 and is at half
        // volume at 0.95.
        _fadeOutStart = b - _volumeFadeTime;
        _breathPlaytime = b;
    }
    // Asked again because Play may just have started the source in this frame.
    if (!_breathAudioSource->IsPlaying()) return;
    _playElapsed += dt;
    if (_playElapsed < _volumeFadeTime) {
        SetVolume(_defaultVolume * _playElapsed / _volumeFadeTime);
    } else if (_playElapsed > _breathPlaytime) {
        // Tested before the fade-out, whose condition also holds past the end.
        _breathAudioSource->Stop();
    } else if (_playElapsed > _fadeOutStart) {
        SetVolume(_defaultVolume * (1.0f - std::clamp((_playElapsed - _fadeOutStart) / _volumeFadeTime, 0.0f, 1.0f)));
    }
}

void BreathAudio::Disable() {
    SetEnabled(false);
    SetVolume(0.0f);
    if (_breathAudioSource) {
        _breathAudioSource->Stop();
        _breathAudioSource->SetEnabled(false);
    }
}

void BreathAudio::Enable() {
    // The volume stays as Disable left it; the fade-in of the next breath raises it.
    if (_breathAudioSource) _breathAudioSource->SetEnabled(true);
    SetEnabled(true);
}

}  // namespace Scripts::Rider::Audio
