/*
 * One routine carries a whole scene change, waiting in turn for each fade, load and unload. It
 * lives on an object that outlasts the scenes being swapped. When the loading scene is already the
 * active one, the change skips straight to loading its target. Initialisation waits for the
 * optional start-up routine to end and then uses the same loader.
 */
#include "game/scenes/SceneLoader.h"

#include "engine/core/Errors.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioFader.h"
#include "game/ui/ScreenFader.h"

namespace Scripts::Scenes {

SceneLoader& SceneLoader::Instance(engine::Runtime& runtime) {
    if (SceneLoader* existing = runtime.Scenes().FindComponent<SceneLoader>(true)) return *existing;
    engine::SceneObject& object = runtime.Scenes().CreateObject("SceneLoader");
    runtime.Scenes().KeepAcrossLoads(object);
    return object.AddComponent<SceneLoader>();
}

void SceneLoader::LoadScene(const std::string& scene) {
    // Checked before anything is touched, so a refused call leaves the running change as it was.
    if (IsChanging()) throw engine::ArgumentError("A scene change is running already; cannot load " + scene);
    _firstLoad = false;
    _change = StartRoutine(Change(scene));
}

engine::WaitHandle SceneLoader::FadeOut() {
    Audio::AudioFader::Instance(GetRuntime()).FadeOut(_transitionDuration);
    return UI::ScreenFader::Instance(GetRuntime()).FadeOut(_transitionDuration);
}

engine::WaitHandle SceneLoader::FadeIn() {
    Audio::AudioFader::Instance(GetRuntime()).FadeIn(_transitionDuration);
    return UI::ScreenFader::Instance(GetRuntime()).FadeIn(_transitionDuration);
}

// The name is taken by value because the routine outlives the call that started it, and a
// reference could dangle after the first wait.
engine::Routine SceneLoader::Change(std::string scene) {
    engine::SceneManager& scenes = GetRuntime().Scenes();
    engine::Scene* active = scenes.ActiveScene();
    if (!active || active->Name() != _loadingSceneName) {
        co_await FadeOut();
        engine::SceneOperation loading = scenes.LoadSceneAsync(_loadingSceneName);
        co_await loading.Wait();
        // The active scene is asked for again, since the pointer from before the waits may be out
        // of date. The name check keeps the loading scene itself from being unloaded here.
        if (engine::Scene* old = scenes.ActiveScene(); old && old->Name() != _loadingSceneName) {
            co_await scenes.UnloadSceneAsync(*old).Wait();
        }
        if (engine::Scene* l = scenes.GetSceneByName(_loadingSceneName)) scenes.SetActiveScene(*l);
        co_await FadeIn();
    }

    // Held in a member so that LoadingProgress can follow it during the wait.
    _loadOperation = scenes.LoadSceneAsync(scene);
    co_await _loadOperation.Wait();
    if (OnSceneLoaded) OnSceneLoaded();

    co_await FadeOut();
    if (engine::Scene* l = scenes.GetSceneByName(_loadingSceneName)) co_await scenes.UnloadSceneAsync(*l).Wait();
    if (engine::Scene* s = scenes.GetSceneByName(scene)) scenes.SetActiveScene(*s);
    co_await FadeIn();
}

}  // namespace Scripts::Scenes

namespace Scripts::Scenes {

engine::Routine Initialisation::Run() {
    if (StartupSteps) co_await StartRoutine(StartupSteps()).Done();
    SceneLoader::Instance(GetRuntime()).LoadScene(_targetScene);
}

}  // namespace Scripts::Scenes
