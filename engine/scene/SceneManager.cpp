/*
 * Builds, unloads, copies and searches scenes. The async calls only queue an operation and hand
 * back a shared state; ProcessOperations later does the work, running the steps of a staged load a
 * few at a time within a time budget. LoadScene takes the same route through Build and RunSteps
 * but finishes before it returns. One persistent scene stands outside the list of loaded scenes,
 * so unloading passes it by while searches still reach it last. Building and copying happen inside
 * an activation batch, so components wake only once their surroundings exist.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Errors.h"
#include "engine/scene/Runtime.h"

namespace engine {

SceneManager::SceneManager(Runtime& runtime)
    : _runtime(runtime), _persistent(std::make_unique<Scene>(runtime, "DontDestroyOnLoad", -1, 0)) {}

SceneManager::~SceneManager() = default;

// An entry's position is its build index. Registering a known name again replaces the builder in
// place, so indices already handed out stay valid, and clears the staged builder so the entry
// holds one kind.
int SceneManager::Register(const std::string& name, Builder builder) {
    for (size_t i = 0; i < _registry.size(); ++i) {
        if (_registry[i].name == name) {
            _registry[i].builder = std::move(builder);
            _registry[i].staged = nullptr;
            return static_cast<int>(i);
        }
    }
    _registry.push_back({name, std::move(builder), nullptr});
    return static_cast<int>(_registry.size() - 1);
}

int SceneManager::RegisterStaged(const std::string& name, StagedBuilder builder) {
    // Register clears both builders of an existing entry here, so the staged one must be set
    // afterwards.
    const int index = Register(name, nullptr);
    _registry[static_cast<size_t>(index)].staged = std::move(builder);
    return index;
}

bool SceneManager::IsRegistered(const std::string& name) const { return BuildIndexOf(name) >= 0; }

int SceneManager::BuildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < _registry.size(); ++i) {
        if (_registry[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// An unknown name throws here, at the call, and nothing is queued for it.
SceneOperation SceneManager::LoadSceneAsync(const std::string& name, LoadMode mode) {
    if (!IsRegistered(name)) throw NotFoundError("Scene '" + name + "' is not in the build list");
    SceneOperation op;
    op._state = std::make_shared<SceneOperation::State>();
    _pending.push_back({Pending::Kind::Load, name, mode, 0, op._state});
    return op;
}

SceneOperation SceneManager::UnloadSceneAsync(Scene& scene) {
    SceneOperation op;
    op._state = std::make_shared<SceneOperation::State>();
    // The handle is queued rather than a pointer, since the scene may be gone by the time the
    // operation runs.
    _pending.push_back({Pending::Kind::Unload, scene.Name(), LoadMode::Additive, scene.Handle(), op._state});
    return op;
}

Scene& SceneManager::LoadScene(const std::string& name, LoadMode mode) {
    if (!IsRegistered(name)) throw NotFoundError("Scene '" + name + "' is not in the build list");
    // Here the loaded scenes go before the new one is built; the queued path in ProcessOperations
    // builds first and unloads the others after.
    if (mode == LoadMode::Single) {
        while (!_scenes.empty()) Unload(*_scenes.front());
    }
    SceneLoadPlan plan;
    Scene& scene = Build(name, &plan);
    // There is no state to report to, and the budget is so large that RunSteps in practice returns
    // false only when a step isn't ready; yielding lets other threads run before it is tried
    // again.
    Staging staging{scene.Handle(), std::move(plan.steps), 0, nullptr};
    while (!RunSteps(staging, 1e9)) std::this_thread::yield();
    if (mode == LoadMode::Single) _active = &scene;
    return scene;
}

Scene& SceneManager::CreateScene(const std::string& name) {
    _scenes.push_back(std::make_unique<Scene>(_runtime, name, -1, _nextHandle++));
    Scene& scene = *_scenes.back();
    if (!_active) _active = &scene;
    return scene;
}

// The scene joins the list before its builder runs and becomes active if no other is. A staged
// builder's steps go out through the plan for the caller to run.
Scene& SceneManager::Build(const std::string& name, SceneLoadPlan* plan) {
    int index = BuildIndexOf(name);
    _scenes.push_back(std::make_unique<Scene>(_runtime, name, index, _nextHandle++));
    Scene& scene = *_scenes.back();
    if (!_active) _active = &scene;
    ActivationBatch batch(_runtime);
    const Entry& entry = _registry[static_cast<size_t>(index)];
    if (entry.builder) entry.builder(scene);
    if (entry.staged) {
        SceneLoadPlan made = entry.staged(scene);
        if (plan) *plan = std::move(made);
    }
    return scene;
}

// Returns true once no steps are left. A step that returns false isn't ready: the index stays put
// and the same step is called again next time. The budget is checked after a step, so a call runs
// at least one step even if that alone exceeds it.
bool SceneManager::RunSteps(Staging& staging, double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    while (staging.next < staging.steps.size()) {
        {
            // Each step has its own batch, so components it adds are activated when the step ends,
            // unless an outer batch is open.
            ActivationBatch batch(_runtime);
            if (!staging.steps[staging.next]()) return false;
        }
        ++staging.next;
        if (staging.state) {
            // Steps cover the range 0.1 to 0.9: after 2 of 4 steps the progress is 0.1 + 0.8 * 2 /
            // 4 = 0.5.
            staging.state->progress =
                0.1f + 0.8f * static_cast<float>(staging.next) / static_cast<float>(staging.steps.size());
        }
        if (std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds) break;
    }
    return staging.next >= staging.steps.size();
}

void SceneManager::Unload(Scene& scene) {
    if (&scene == _persistent.get()) return;
    if (_staging && _staging->sceneHandle == scene.Handle()) {
        // The remaining steps go first: dropping them waits for the work they handed to worker
        // threads, which may still be writing to the scene's objects.
        if (_staging->state) _finishNextFrame.push_back(_staging->state);
        _staging.reset();
    }
    while (!scene._roots.empty()) _runtime.DestroyImmediate(*scene._roots.back());
    scene._loaded = false;
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& p) { return p.get() == &scene; });
    // Keeps the scene alive until the function returns, so it has left the list and is no longer
    // active when it is destroyed.
    std::unique_ptr<Scene> owned = std::move(*it);
    _scenes.erase(it);
    if (_active == &scene) _active = _scenes.empty() ? nullptr : _scenes.front().get();
}

void SceneManager::SetActiveScene(Scene& scene) {
    if (&scene != _persistent.get() && scene.IsLoaded()) _active = &scene;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (const auto& s : _scenes) {
        if (s->Name() == name) return s.get();
    }
    return nullptr;
}

// Returns a separate list of pointers, so a caller can unload scenes while looping over it.
std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : _scenes) out.push_back(s.get());
    return out;
}

size_t SceneManager::SceneCount() const { return _scenes.size(); }

std::vector<Scene*> SceneManager::SearchOrder() const {
    std::vector<Scene*> out = LoadedScenes();
    out.push_back(_persistent.get());
    return out;
}

void SceneManager::KeepAcrossLoads(SceneObject& root) { MoveObjectToScene(*root.Root(), *_persistent); }

void SceneManager::MoveObjectToScene(SceneObject& root, Scene& scene) {
    // A child would stay linked to a parent in the old scene, so only roots are accepted.
    if (root.Parent()) throw ArgumentError("Only root objects can move to another scene: " + root.Name());
    Scene& from = root.GetScene();
    if (&from == &scene) return;
    // The list grows while it is walked, which gathers all descendants before any ownership
    // changes hands.
    std::vector<SceneObject*> subtree{&root};
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (SceneObject* c : subtree[i]->Children()) subtree.push_back(c);
    }
    from.RemoveRoot(root);
    for (SceneObject* o : subtree) scene.Adopt(from.Release(*o));
    root.SetSceneRecursive(scene);
    scene.AddRoot(root);
}

SceneObject& SceneManager::CreateObject(std::string name) {
    // With no active scene, new objects go to the persistent one.
    Scene& target = _active ? *_active : *_persistent;
    return target.CreateObject(std::move(name));
}

// Copies the object, then its components, then its children recursively. Callers hold a batch open
// so that no copied component wakes before the whole tree is there. A component whose Clone
// returns null makes the copy throw.
SceneObject& SceneManager::CopyTree(const SceneObject& original, Scene& scene, SceneObject* parent) {
    SceneObject& copy = scene.CreateObject(original.Name());
    copy.SetTag(original.Tag());
    copy.SetLayer(original.Layer());
    copy._activeSelf = original.ActiveSelf();
    if (parent) copy.SetParent(parent, false);
    copy.transform.SetLocalPosition(original.transform.LocalPosition());
    copy.transform.SetLocalRotation(original.transform.LocalRotation());
    copy.transform.SetLocalScale(original.transform.LocalScale());
    // Worked out before the components are attached and the children copied, because each child
    // reads its parent's value: an active child under an inactive parent gets false.
    copy._activeInHierarchy = copy._activeSelf && (!parent || parent->ActiveInHierarchy());
    for (const auto& component : original.Components()) {
        if (component->IsDestroyed()) continue;
        std::unique_ptr<Component> clone = component->Clone();
        if (!clone) {
            throw ArgumentError("The component " + component->TypeName() + " on " + original.Name() +
                                " cannot be copied");
        }
        copy.Attach(std::move(clone));
    }
    for (const SceneObject* child : original.Children()) CopyTree(*child, scene, &copy);
    return copy;
}

SceneObject& SceneManager::Instantiate(const SceneObject& original, Scene& scene) {
    ActivationBatch batch(_runtime);
    return CopyTree(original, scene, nullptr);
}

SceneObject& SceneManager::Instantiate(const SceneObject& original, SceneObject& parent) {
    ActivationBatch batch(_runtime);
    return CopyTree(original, parent.GetScene(), &parent);
}

// Returns the first match in scene order, loaded scenes before the persistent one. Objects
// inactive in the hierarchy are skipped, as in the other searches.
SceneObject* SceneManager::FindWithTag(const std::string& tag) const {
    for (Scene* s : SearchOrder()) {
        for (SceneObject* o : s->AllObjects()) {
            if (o->ActiveInHierarchy() && o->CompareTag(tag)) return o;
        }
    }
    return nullptr;
}

std::vector<SceneObject*> SceneManager::FindAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    for (Scene* s : SearchOrder()) {
        for (SceneObject* o : s->AllObjects()) {
            if (o->ActiveInHierarchy() && o->CompareTag(tag)) out.push_back(o);
        }
    }
    return out;
}

SceneObject* SceneManager::FindByName(const std::string& name) const {
    for (Scene* s : SearchOrder()) {
        for (SceneObject* o : s->AllObjects()) {
            if (o->ActiveInHierarchy() && o->Name() == name) return o;
        }
    }
    return nullptr;
}

// Finishes earlier loads, advances the staged one, then works through the queue. A load stays at
// 0.9 until the next call completes it, so whoever waits on it resumes a frame after the build; an
// unload completes in the same call.
void SceneManager::ProcessOperations() {
    // Loads built in an earlier frame are done now.
    for (auto& state : _finishNextFrame) {
        state->progress = 1.0f;
        state->done.Complete();
    }
    _finishNextFrame.clear();

    // (A scene unloaded while it was still loading took its remaining steps with it.)
    if (_staging) {
        if (RunSteps(*_staging, _stepBudget)) {
            _staging->state->progress = 0.9f;
            _finishNextFrame.push_back(_staging->state);
            _staging.reset();
        }
    }

    // An unload at the front still runs during a staged load, but one queued behind a waiting load
    // waits with it.
    while (!_pending.empty()) {
        // Loads keep their order: none starts while a staged one runs its steps.
        if (_staging && _pending.front().kind == Pending::Kind::Load) break;
        Pending op = std::move(_pending.front());
        _pending.pop_front();
        if (op.kind == Pending::Kind::Load) {
            SceneLoadPlan plan;
            Scene& scene = Build(op.name, &plan);
            if (op.mode == LoadMode::Single) {
                for (Scene* other : LoadedScenes()) {
                    if (other != &scene) Unload(*other);
                }
                // Set after the loop, since unloading the active scene moves _active to the first
                // scene left in the list.
                _active = &scene;
            }
            if (!plan.steps.empty()) {
                op.state->progress = 0.1f;
                _staging = Staging{scene.Handle(), std::move(plan.steps), 0, op.state};
                continue;
            }
            op.state->progress = 0.9f;
            _finishNextFrame.push_back(op.state);
        } else {
            // If the scene has already gone, no handle matches and the operation still completes.
            for (Scene* s : LoadedScenes()) {
                if (s->Handle() == op.sceneHandle) {
                    Unload(*s);
                    break;
                }
            }
            op.state->progress = 1.0f;
            op.state->done.Complete();
        }
    }
}

// The persistent scene is emptied by hand because Unload ignores it; the scene itself stays.
void SceneManager::UnloadAll() {
    _staging.reset();
    while (!_scenes.empty()) Unload(*_scenes.back());
    while (!_persistent->_roots.empty()) _runtime.DestroyImmediate(*_persistent->_roots.back());
}

}  // namespace engine
