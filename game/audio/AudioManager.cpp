/*
 * Drives the listener volume through tweens and the mixers through normalised volumes. OnCreate
 * registers the manager and mutes the listener, FadeIn and FadeOut move the volume from wherever
 * it stands, and OnDestroy stops both tweens and unregisters. The two fades write the same volume,
 * so each kills the other before it starts. The listener is reached through the runtime, which
 * lets the static helpers work without a manager.
 */
#include "game/audio/AudioManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/tween/Tweens.h"
#include "game/utilities/ExtensionMethods.h"

namespace Scripts::Audio {

using Utilities::ExtensionMethods;

namespace {
const std::string kMasterVolume = "MasterVolume";
}

float AudioManager::ListenerVolume(engine::Runtime& runtime) {
    engine::AudioEngine* audio = engine::AudioEngine::Find(runtime);
    return audio ? audio->ListenerVolume() : 1.0f;
}

void AudioManager::SetListenerVolume(engine::Runtime& runtime, float volume) {
    if (engine::AudioEngine* audio = engine::AudioEngine::Find(runtime)) audio->SetListenerVolume(volume);
}

engine::Tween AudioManager::FadeListener(engine::Runtime& runtime, float to, float duration) {
    // The setter keeps a reference to the runtime, so the runtime must outlive the tween.
    return engine::Tweens::Of(runtime)
        .To<float>(ListenerVolume(runtime), to, duration, [&runtime](const float& v) { SetListenerVolume(runtime, v); })
        .SetUnscaledTime();
}

void AudioManager::OnCreate() {
    s_instance = this;
    s_live.push_back(this);
    SetListenerVolume(GetRuntime(), 0.0f);
}

void AudioManager::OnDestroy() {
    StopFade();
    // With manager A created before B, destroying A leaves Instance() pointing at B.
    if (s_instance == this) s_instance = nullptr;
    std::erase(s_live, this);
}

AudioManager* AudioManager::Of(const engine::Runtime& runtime) {
    for (AudioManager* manager : s_live) {
        if (&manager->GetRuntime() == &runtime) return manager;
    }
    return nullptr;
}

void AudioManager::SetMasterVolume(float volume) { SetListenerVolume(GetRuntime(), volume); }

void AudioManager::SetBikeVolume(float volume) {
    if (_bikeMixer) ExtensionMethods::SetNormalizedVolume(*_bikeMixer, kMasterVolume, volume);
}

void AudioManager::SetRiderVolume(float volume) {
    if (_riderMixer) ExtensionMethods::SetNormalizedVolume(*_riderMixer, kMasterVolume, volume);
}

void AudioManager::SetEnvironmentVolume(float volume) {
    if (_environmentMixer) ExtensionMethods::SetNormalizedVolume(*_environmentMixer, kMasterVolume, volume);
}

engine::WaitHandle AudioManager::FadeOut(float duration) {
    _fadeInTween.Kill();
    _fadeOutTween = FadeListener(GetRuntime(), 0.0f, duration);
    return _fadeOutTween.Wait();
}

engine::WaitHandle AudioManager::FadeIn(float duration) {
    _fadeOutTween.Kill();
    // The target is read once here; a default set during the fade takes effect at the next
    // fade-in.
    _fadeInTween = FadeListener(GetRuntime(), _defaulMasterVolume, duration);
    return _fadeInTween.Wait();
}

void AudioManager::StopFade() {
    _fadeOutTween.Kill();
    _fadeInTween.Kill();
}

}  // namespace Scripts::Audio
