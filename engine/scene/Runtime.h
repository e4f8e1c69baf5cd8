#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"

namespace engine {

class Component;

// Opens an activation batch for its lifetime (see Runtime::BeginActivationBatch).
class ActivationBatch {
public:
    explicit ActivationBatch(class Runtime& runtime);
    ~ActivationBatch();
    ActivationBatch(const ActivationBatch&) = delete;
    ActivationBatch& operator=(const ActivationBatch&) = delete;

private:
    class Runtime& _runtime;
};

// Points in the player loop where engine services plug in their own work.
enum class LoopPhase {
    Input,        // before the physics steps: deliver this frame's input events
    StepInput,    // at the start of every fixed step: input that runs on game time, step by step
    PhysicsStep,  // in every fixed step, after the components' OnPhysicsStep: step the world
    AfterPhysicsStep,  // in every fixed step, after the components' OnAfterPhysicsStep
    Tweens,       // after the frame updates and routines
    Render,       // after OnAfterFrame
    EndOfFrame,   // after scene operations and destruction
};

// Base for engine services kept by the runtime (physics world, tweens, input, audio...).
class Service {
public:
    virtual ~Service() = default;
};

// The player loop and everything it drives: time, scenes, components, routines and the services
// that hook into the loop. One per game (and one per test); nothing here is global.
//
// One Frame():
//   input hooks; then as many fixed steps as the scaled time allows (each: the step's input hooks,
//   OnPhysicsStep of every component, the physics hooks, routines waiting for a step,
//   OnAfterPhysicsStep, the after-step hooks); then OnFrame, routines, tweens,
//   OnAfterFrame, rendering, scene loads and unloads, deferred destruction.
class Runtime {
public:
    explicit Runtime(double fixedDeltaTime = 0.02);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    SceneManager& Scenes() { return _scenes; }
    RoutineScheduler& Routines() { return _routines; }

    // Runs one frame that took `realSeconds` of real time.
    void Frame(double realSeconds);

    void AddHook(LoopPhase phase, std::function<void()> hook);

    template <class T>
    T* FindService() const {
        auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T& AddService(std::unique_ptr<T> service) {
        T& ref = *service;
        _services[std::type_index(typeid(T))] = std::move(service);
        _serviceOrder.push_back(std::type_index(typeid(T)));
        return ref;
    }

    // Destroys the object and its children at the end of this frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Destroys at once; for scene unloads and shutdown.
    void DestroyImmediate(SceneObject& object);

    size_t ComponentCount() const { return _componentCount; }
    uint64_t NewObjectId() { return _nextObjectId++; }

    // While a batch is open, components that are added wait: OnCreate and OnEnable run, in the
    // order the components were added, when the outermost batch closes. Scene builders and copies
    // run in a batch, so every OnCreate sees all the objects of what is being built.
    void BeginActivationBatch() { ++_batchDepth; }
    void EndActivationBatch();

private:
    friend class Component;
    friend class SceneObject;
    friend class SceneManager;

    void Register(Component& component);
    void Unregister(Component& component);
    void Activate(Component& component);    // OnCreate / OnEnable as the state allows
    void Deactivate(Component& component);  // OnDisable and stop routines
    void DestroyComponentNow(Component& component);
    void QueueStart(Component& component);
    void RunStarts();
    void RunPhase(int phase, void (Component::*hook)());
    void Insert(Component& component);
    static bool RunsBefore(const Component* a, const Component* b);
    void RunHooks(LoopPhase phase);
    void MergePending();
    void FlushDestroyed();

    Time _time;
    RoutineScheduler _routines;
    SceneManager _scenes;
    // Per loop hook (physics step, frame, after frame): the components that take it, sorted by
    // (order, sequence); null where destroyed until the next compaction.
    static constexpr int kPhaseCount = 4;
    std::vector<Component*> _phases[kPhaseCount];
    std::vector<Component*> _pendingAdds;
    std::vector<Component*> _startQueue;
    std::vector<SceneObject*> _destroyQueue;
    std::vector<Component*> _componentDestroyQueue;
    std::unordered_map<int, std::vector<std::function<void()>>> _hooks;
    std::unordered_map<std::type_index, std::unique_ptr<Service>> _services;
    std::vector<std::type_index> _serviceOrder;
    std::vector<Component*> _batched;
    int _batchDepth = 0;
    uint64_t _nextObjectId = 1;
    uint64_t _nextSequence = 1;
    size_t _componentCount = 0;
    int _iterating = 0;
    bool _hasNulls = false;
};

}  // namespace engine
