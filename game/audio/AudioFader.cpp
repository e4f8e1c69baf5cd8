/*
 * Routes a fade request to whichever object drives the listener volume at the moment of the call.
 * The manager is looked up anew on each request, so the choice follows the scenes as they load.
 * StopFade ends the tweens held here and leaves a fade handed to the manager running.
 */
#include "game/audio/AudioFader.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioManager.h"

namespace Scripts::Audio {

AudioFader& AudioFader::Instance(engine::Runtime& runtime) {
    if (AudioFader* existing = runtime.Scenes().FindComponent<AudioFader>(true)) return *existing;
    engine::SceneObject& object = runtime.Scenes().CreateObject("AudioFader");
    runtime.Scenes().KeepAcrossLoads(object);
    return object.AddComponent<AudioFader>();
}

engine::WaitHandle AudioFader::FadeOut(float duration) {
    if (AudioManager* manager = GetRuntime().Scenes().FindComponent<AudioManager>()) {
        // The manager's FadeOut kills just its fade-in, so a fade-out under way is ended here
        // first.
        manager->StopFade();
        return manager->FadeOut(duration);
    }
    StopFade();
    // Unscaled like the manager's: a fade behind a menu that stopped the game still finishes.
    _fadeOutTween = AudioManager::FadeListener(GetRuntime(), 0.0f, duration);
    return _fadeOutTween.Wait();
}

engine::WaitHandle AudioFader::FadeIn(float duration) {
    if (AudioManager* manager = GetRuntime().Scenes().FindComponent<AudioManager>()) {
        manager->StopFade();
        return manager->FadeIn(duration);
    }
    StopFade();
    _fadeInTween = AudioManager::FadeListener(GetRuntime(), 1.0f, duration);
    return _fadeInTween.Wait();
}

void AudioFader::StopFade() {
    _fadeOutTween.Kill();
    _fadeInTween.Kill();
}

}  // namespace Scripts::Audio
