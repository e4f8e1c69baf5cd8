/*
 * Turns the crank's speed into the volume and pitch of a sound source after every frame. Evaluate
 * does the mapping and OnAfterFrame applies it, also sending the inverse pitch to the mixer.
 * BikeAudio switches the component on and off through the callbacks registered in OnStart.
 */
#include "game/audio/PedallingAudio.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/BikeAudio.h"
#include "game/vehicle/Crank.h"

namespace Scripts::Vehicle::Audio {

void PedallingAudio::OnCreate() {
    _audioSource = Object().GetComponent<engine::AudioSource>();
    _crank = Object().GetComponent<Crank>();
    _audioManager = Object().GetComponentInParent<BikeAudio>();
    // OnStart uses the pointer without a check, so a missing parent must stop here.
    if (!_audioManager) throw engine::NullReferenceError("A BikeAudio component must be attached to a parent Scenelet");
}

void PedallingAudio::OnStart() {
    _audioManager->RegisterAudioResume([this] { Resume(); });
    _audioManager->RegisterAudioPause([this] { Pause(); });
}

void PedallingAudio::Evaluate(float c, float& volume, float& pitch) const {
    if (c > TargetCrankRpm) {
        const float span = HighCrankRpm - TargetCrankRpm;
        const float t = span == 0.0f ? 0.0f : std::clamp((c - TargetCrankRpm) / span, 0.0f, 1.0f);
        volume = 1.0f;
        pitch = 1.0f + t * (PitchLimit.max - 1.0f);
    } else {
        const float span = TargetCrankRpm - LowCrankRpm;
        const float t = span == 0.0f ? 0.0f : std::clamp((c - LowCrankRpm) / span, 0.0f, 1.0f);
        pitch = PitchLimit.min + t * (1.0f - PitchLimit.min);
        // Only an exact zero is silent; 50 rpm clamps t to 0 and still plays at 0.5.
        volume = c == 0.0f ? 0.0f : 0.5f + 0.5f * t;
    }
}

void PedallingAudio::OnAfterFrame() {
    if (!_audioSource || !_crank) return;
    float volume = 0.0f, pitch = 1.0f;
    Evaluate(_crank->Rpm(), volume, pitch);
    _audioSource->volume = volume;
    _audioSource->pitch = pitch;
    // A pitch of 1.25 sends 0.8; the check on pitch prevents a division by zero.
    if (_audioSource->outputAudioMixerGroup && pitch > 0.0f)
        _audioSource->outputAudioMixerGroup->Mixer().SetFloat("ChainPitchShift", 1.0f / pitch);
}

}  // namespace Scripts::Vehicle::Audio
