#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/WaitHandle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class Runtime;

// A scene load or unload in progress. Done and Progress are read by routines that wait on it.
class SceneOperation {
public:
    SceneOperation() = default;
    bool IsDone() const { return _state && _state->done.IsDone(); }
    float Progress() const { return _state ? _state->progress : 0.0f; }
    WaitHandle Wait() const { return _state ? _state->done.Handle() : WaitHandle{}; }
    bool IsValid() const { return static_cast<bool>(_state); }

private:
    friend class SceneManager;
    struct State {
        WaitSource done;
        float progress = 0.0f;
    };
    std::shared_ptr<State> _state;
};

enum class LoadMode { Single, Additive };

// Work a scene's load does after its builder, a piece per call: it returns true once it has
// finished. A piece that waits for a worker thread returns false until the result is there.
using SceneLoadStep = std::function<bool()>;
// What a staged builder hands back: the pieces, run in order over the frames after the builder.
struct SceneLoadPlan {
    std::vector<SceneLoadStep> steps;
    void Then(SceneLoadStep step) { steps.push_back(std::move(step)); }
};

// The scenes of the game: registered builders by name (the build index is the registration order),
// loads and unloads that complete over later frames, the active scene, and a scene for objects that
// survive scene loads.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    // A builder whose heavy work is spread over frames (or waits for a worker thread), so that
    // what is on screen keeps moving while the scene loads.
    using StagedBuilder = std::function<SceneLoadPlan(Scene&)>;

    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    // Adds a scene to the build list; returns its build index.
    int Register(const std::string& name, Builder builder);
    int RegisterStaged(const std::string& name, StagedBuilder builder);
    bool IsRegistered(const std::string& name) const;
    int BuildIndexOf(const std::string& name) const;  // -1 when not registered

    // Starts loading a registered scene: the builder runs at the end of this frame, and the
    // operation is done at the end of the next one. A staged builder's steps then run at the ends
    // of the following frames, for at most StepBudgetSeconds() each frame (a step is never cut
    // short), and the operation is done the frame after the last; its progress goes from 0.1 to
    // 0.9 with the steps. Loads wait for the staged load before them. Unknown names raise
    // NotFoundError.
    SceneOperation LoadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Additive);
    // Unloads at the end of this frame; the operation is done then.
    SceneOperation UnloadSceneAsync(Scene& scene);
    // Loads at once, staged steps included, for start-up and tests; with Single every other scene
    // is unloaded first.
    Scene& LoadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    // An empty scene made at run time (build index -1), loaded at once.
    Scene& CreateScene(const std::string& name);

    Scene* ActiveScene() const { return _active; }
    void SetActiveScene(Scene& scene);
    Scene* GetSceneByName(const std::string& name) const;
    // Loaded scenes in load order, without the scene of surviving objects.
    std::vector<Scene*> LoadedScenes() const;
    size_t SceneCount() const;

    // Objects that survive scene loads live here. Only root objects can be moved.
    Scene& PersistentScene() { return *_persistent; }
    void KeepAcrossLoads(SceneObject& root);
    void MoveObjectToScene(SceneObject& root, Scene& scene);

    // A new root object in the active scene (or the persistent scene when none is loaded).
    SceneObject& CreateObject(std::string name);
    // A copy of a template object with its children and components, as a root of `scene`.
    SceneObject& Instantiate(const SceneObject& original, Scene& scene);
    SceneObject& Instantiate(const SceneObject& original, SceneObject& parent);

    // Searches every loaded scene (and the persistent one) in scene order; only active objects.
    SceneObject* FindWithTag(const std::string& tag) const;
    std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
    SceneObject* FindByName(const std::string& name) const;

    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (Scene* s : SearchOrder()) {
            for (SceneObject* o : s->AllObjects()) {
                if (!includeInactive && !o->ActiveInHierarchy()) continue;
                if (T* t = o->GetComponent<T>()) {
                    if (includeInactive || t->Enabled()) return t;
                }
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : SearchOrder()) {
            for (SceneObject* o : s->AllObjects()) {
                if (!includeInactive && !o->ActiveInHierarchy()) continue;
                for (T* t : o->GetComponents<T>()) out.push_back(t);
            }
        }
        return out;
    }

    // How long the staged steps may take at the end of a frame.
    double StepBudgetSeconds() const { return _stepBudget; }
    void SetStepBudgetSeconds(double seconds) { _stepBudget = seconds; }
    // A staged load is running its steps.
    bool IsStaging() const { return _staging.has_value(); }

    // Called by the player loop at the end of each frame.
    void ProcessOperations();
    // Unloads everything, persistent objects included (runtime shutdown).
    void UnloadAll();

private:
    struct Entry {
        std::string name;
        Builder builder;
        StagedBuilder staged;
    };
    struct Staging {
        uint64_t sceneHandle = 0;
        std::vector<SceneLoadStep> steps;
        size_t next = 0;
        std::shared_ptr<SceneOperation::State> state;
    };
    struct Pending {
        enum class Kind { Load, Unload } kind;
        std::string name;
        LoadMode mode = LoadMode::Additive;
        uint64_t sceneHandle = 0;
        std::shared_ptr<SceneOperation::State> state;
    };

    std::vector<Scene*> SearchOrder() const;
    Scene& Build(const std::string& name, SceneLoadPlan* plan);
    // Runs steps until the budget is spent or a step is not finished; true when all are done.
    bool RunSteps(Staging& staging, double budgetSeconds);
    void Unload(Scene& scene);
    SceneObject& CopyTree(const SceneObject& original, Scene& scene, SceneObject* parent);

    Runtime& _runtime;
    std::vector<Entry> _registry;
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _persistent;
    Scene* _active = nullptr;
    std::deque<Pending> _pending;
    std::vector<std::shared_ptr<SceneOperation::State>> _finishNextFrame;
    std::optional<Staging> _staging;
    double _stepBudget = 0.008;
    uint64_t _nextHandle = 1;
};

}  // namespace engine
