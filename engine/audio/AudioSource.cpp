#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

AudioSource::AudioSource(const AudioSource& other)
    : CopyableComponent<AudioSource>(other),
      clip(other.clip),
      loop(other.loop),
      volume(other.volume),
      pitch(other.pitch),
      playOnAwake(other.playOnAwake),
      spatialBlend(other.spatialBlend),
      panStereo(other.panStereo),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance),
      outputAudioMixerGroup(other.outputAudioMixerGroup) {}

AudioSource::~AudioSource() {
    if (_engine) {
        StopAll();
        _engine->Unregister(*this);
    }
}

void AudioSource::OnCreate() {
    _engine = AudioEngine::Find(GetRuntime());
    if (_engine) _engine->Register(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { StopAll(); }

void AudioSource::OnDestroy() {
    if (!_engine) return;
    StopAll();
    _engine->Unregister(*this);
    _engine = nullptr;
}

void AudioSource::Play() {
    if (!_engine || !clip || !IsActiveAndEnabled()) return;
    if (_voice < 0) _voice = _engine->AcquireVoice(*this, false);
    if (_voice < 0) return;
    AudioEngine::Voice& v = _engine->VoiceAt(_voice);
    v.clip = clip;
    ++v.serial;
    v.playing = true;
}

void AudioSource::Stop() {
    if (_engine && _voice >= 0) _engine->VoiceAt(_voice).playing = false;
}

void AudioSource::StopAll() {
    if (!_engine) return;
    Stop();
    for (int i = 0; i < MixParams::kMaxVoices; ++i) {
        AudioEngine::Voice& v = _engine->VoiceAt(i);
        if (v.owner == this && v.oneShot) _engine->ReleaseVoice(i);
    }
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!_engine || !oneShot || !IsActiveAndEnabled()) return;
    const int index = _engine->AcquireVoice(*this, true);
    if (index < 0) return;  // every voice busy: the one-shot is dropped
    AudioEngine::Voice& v = _engine->VoiceAt(index);
    v.clip = oneShot;
    v.volumeScale = volumeScale;
    ++v.serial;
    v.playing = true;
}

bool AudioSource::IsPlaying() const { return _engine && _voice >= 0 && _engine->VoiceAt(_voice).playing; }

void AudioSource::Gains(const ListenerPose* listener, float volumeScale, float& left, float& right) const {
    // A source turned down to nothing comes out of the sums below as +0 on both sides.
    if (Muted()) {
        left = right = 0.0f;
        return;
    }
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    float attenuation = 1.0f, pan3d = 0.0f;
    if (listener && blend > 0.0f) {
        const Vec3 offset = GetTransform().Position() - listener->position;
        const float distance = Magnitude(offset);
        const float lo = std::max(minDistance, 1e-3f), hi = std::max(maxDistance, lo);
        // Logarithmic roll-off: the level falls 6 dB per doubling of the distance beyond the
        // minimum, and stays where it is beyond the maximum.
        attenuation = lo / std::clamp(distance, lo, hi);
        // Pan by the side the sound is on; a sound right next to the listener is not panned hard,
        // as a head shadows a near source less than a point model says.
        if (distance > 1e-4f) pan3d = 0.8f * Dot(offset / distance, listener->right);
    }
    const float pan = std::clamp((1.0f - blend) * panStereo + blend * pan3d, -1.0f, 1.0f);
    float gain = std::clamp(volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f) * ((1.0f - blend) + blend * attenuation);
    if (!std::isfinite(gain)) gain = 0.0f;
    // Balance: the far side fades, the near side keeps its level, so a centred sound is unchanged.
    left = gain * std::min(1.0f, 1.0f - pan);
    right = gain * std::min(1.0f, 1.0f + pan);
}

}  // namespace engine
