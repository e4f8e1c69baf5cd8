#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneManager.h"

namespace engine {
class Runtime;
}

namespace Scripts::Scenes {

// Every scene change of the game goes through here: the picture and the sound fade out, the small
// "Loading" scene comes in and the old scene goes, the loading screen fades in while the new scene
// loads next to it, and then the loading screen fades out and goes and the new scene fades in.
// Made on first use on an object of its own, "SceneLoader", kept across scene loads.
class SceneLoader : public engine::Component {
public:
    static SceneLoader& Instance(engine::Runtime& runtime);

    // Starts the change to `scene` and returns at once; the change takes several seconds. One
    // change at a time: a call while one runs is refused (ArgumentError).
    void LoadScene(const std::string& scene);
    bool FirstLoad() const { return _firstLoad; }
    // The new scene's load progress (0..1), 0 before its load has begun.
    float LoadingProgress() const { return _loadOperation.Progress(); }
    bool IsChanging() const { return !_change.Done().IsDone(); }

    // Called once the new scene has loaded, while the loading screen is still up.
    std::function<void()> OnSceneLoaded;

    float _transitionDuration = 1.0f;
    std::string _loadingSceneName = "Loading";

    uint8_t LoopHooks() const override { return 0; }

private:
    engine::Routine Change(std::string scene);
    // Sound and picture together; the returned handle is the picture's, the one waited for.
    engine::WaitHandle FadeOut();
    engine::WaitHandle FadeIn();

    engine::SceneOperation _loadOperation;
    engine::RoutineHandle _change;
    bool _firstLoad = true;
};

}  // namespace Scripts::Scenes

namespace Scripts::Scenes {

// The initialisation scene's component: when it starts it runs the start-up steps (the hook below;
// none yet) and then asks the scene loader for the riding scene.
class Initialisation : public engine::Component {
public:
    std::string _targetScene = "Park";
    // The start-up sequence plugs in here: a routine that ends when its last step is done.
    std::function<engine::Routine()> StartupSteps;

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnStart() override { StartRoutine(Run()); }

private:
    engine::Routine Run();
};

}  // namespace Scripts::Scenes
