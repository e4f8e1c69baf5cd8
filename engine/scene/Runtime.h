#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/LoopSchedule.h"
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

// The loop's older fixed points, kept as names for stages: Input is "Actions", StepInput
// "StepInput", PhysicsStep "PhysicsWorld", AfterPhysicsStep "StepEnd", Tweens "Routines", Render
// "Render", EndOfFrame "SceneLoads".
enum class LoopPhase { Input, StepInput, PhysicsStep, AfterPhysicsStep, Tweens, Render, EndOfFrame };
std::string_view StageOf(LoopPhase phase);

// A hook attached to a loop stage. Remove() takes it out (at once; a hook that is running finishes
// first); removing twice, or through an empty handle, does nothing. Copies name the same hook; a
// handle must not be used after its runtime is gone.
class LoopHookHandle {
public:
    LoopHookHandle() = default;
    void Remove();
    bool IsAttached() const;

private:
    friend class Runtime;
    LoopHookHandle(class Runtime* runtime, uint64_t id) : _runtime(runtime), _id(id) {}
    class Runtime* _runtime = nullptr;
    uint64_t _id = 0;
};

// Base for engine services kept by the runtime (physics world, tweens, input, audio...).
class Service {
public:
    virtual ~Service() = default;
};

// The player loop and everything it drives: time, scenes, components, routines and the services
// that hook into the loop. One per game (and one per test); nothing here is global.
//
// One Frame() runs the stages of its LoopSchedule in order (LoopSchedule.h has the table): the
// frame-start stages, the fixed-step stages once per physics step, then the frame stages. New
// components start before the frame-start stages, before the fixed steps, at the start of every
// step and before the frame stages.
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

    const LoopSchedule& Schedule() const { return _schedule; }
    // Adds a stage to the schedule (see LoopSchedule::InsertAfter); adding one that exists with
    // the same clock does nothing, so set-up code can run more than once.
    void AddStageAfter(std::string_view anchor, const LoopStage& stage);
    void AddStageBefore(std::string_view anchor, const LoopStage& stage);

    // Attaches a hook to a stage; it runs after the stage's components, after the hooks attached
    // before it. NotFoundError for an unknown stage.
    LoopHookHandle Attach(std::string_view stage, std::function<void()> hook);
    LoopHookHandle AddHook(LoopPhase phase, std::function<void()> hook) { return Attach(StageOf(phase), std::move(hook)); }
    void RemoveHook(const LoopHookHandle& handle);
    bool IsAttached(const LoopHookHandle& handle) const;

    template <class T>
    T* FindService() const {
        // Components ask for their services every step: a few pointer comparisons first, the
        // type's hash and the table only for a type not in the list.
        for (const auto& [type, service] : _serviceList) {
            if (type == &typeid(T)) return static_cast<T*>(service);
        }
        auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T& AddService(std::unique_ptr<T> service) {
        T& ref = *service;
        ForgetListedService(FindService<T>());
        _services[std::type_index(typeid(T))] = std::move(service);
        _serviceOrder.push_back(std::type_index(typeid(T)));
        _serviceList.emplace_back(&typeid(T), &ref);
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
    struct Hook {
        uint64_t id;
        std::function<void()> call;  // empty once removed, until the list is compacted
        bool removed = false;        // removed while its stage ran: kept alive until the run ends
    };
    // One stage's work: the components placed there, sorted by (rank, creation), null where
    // destroyed until the next compaction; the hooks in attach order.
    enum class BuiltIn { None, StepRoutines, FrameRoutines, SceneLoads };
    struct StageRun {
        BuiltIn builtIn = BuiltIn::None;
        int hookBit = 0;  // which component hook runs here (0 for none: a stage of hooks only)
        void (Component::*method)() = nullptr;
        std::vector<Component*> components;
        std::vector<Hook> hooks;
        // Attached while the stage's hooks run; they join the list (which must not move while a
        // hook in it runs) when the run ends.
        std::vector<Hook> attachedWhileRunning;
        bool hasRemovedHooks = false;
        int runningHooks = 0;
    };
    // A name components order against and the names it runs after; its rank is 1 + the largest
    // rank it runs after (0 for none).
    struct OrderNode {
        std::string name;
        std::vector<std::string> after;
        int rank = 0;
    };

    void RunStage(int index);
    void RunComponents(StageRun& run);
    void RunStageHooks(StageRun& run);
    void RunFixedStep();
    void Insert(Component& component);
    bool RunsBefore(const Component* a, const Component* b) const;
    int Rank(const Component* c) const;
    int OrderNodeFor(std::string_view name);
    void PlaceComponent(Component& component);
    void RecomputeRanks();
    void ResortStages();
    void AddStage(int index, const LoopStage& stage);
    void MergePending();
    // Whether MergePending has anything to do: destroyed entries to drop, a resort, or components
    // added while a stage ran.
    bool HasPending() const { return _hasNulls || _needsResort || !_pendingAdds.empty(); }
    void FlushDestroyed();

    Time _time;
    RoutineScheduler _routines;
    SceneManager _scenes;
    LoopSchedule _schedule;
    std::vector<std::unique_ptr<StageRun>> _runs;  // one per stage of the schedule, same order
    std::vector<OrderNode> _orderNodes;
    int _firstFixed = 0;  // the fixed-step block of the schedule, [first, last]
    int _lastFixed = -1;
    std::vector<Component*> _pendingAdds;
    std::vector<Component*> _startQueue;
    std::vector<SceneObject*> _destroyQueue;
    std::vector<Component*> _componentDestroyQueue;
    uint64_t _nextHookId = 1;
    std::unordered_map<std::type_index, std::unique_ptr<Service>> _services;
    std::vector<std::type_index> _serviceOrder;
    // The services in the table, by their type's record, for FindService.
    std::vector<std::pair<const std::type_info*, Service*>> _serviceList;
    void ForgetListedService(const Service* service);
    std::vector<Component*> _batched;
    int _batchDepth = 0;
    uint64_t _nextObjectId = 1;
    uint64_t _nextSequence = 1;
    size_t _componentCount = 0;
    int _iterating = 0;
    bool _hasNulls = false;
    bool _needsResort = false;  // an order relation arrived while a stage was running
};

}  // namespace engine
