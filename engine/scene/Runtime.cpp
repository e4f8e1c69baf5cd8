/*
 * Drives the player loop: it advances the clocks, runs the stages in schedule order and carries
 * components from registration to destruction. Frame runs the stages before the fixed block, then
 * the block once per whole step, then the rest, and starts waiting components in between. Within a
 * stage the loop's own work comes first, then components, then attached hooks. Component lists are
 * not reshaped while one is being walked: additions wait, removals leave null entries, and
 * MergePending settles both afterwards. Queued destruction is carried out in the stage for scene
 * loads.
 */
#include "engine/scene/Runtime.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace engine {

// Holds back activation for as long as the object lives, so components registered in that scope
// get their OnCreate and OnEnable together when the outermost batch ends.
ActivationBatch::ActivationBatch(Runtime& runtime) : _runtime(runtime) { _runtime.BeginActivationBatch(); }
ActivationBatch::~ActivationBatch() { _runtime.EndActivationBatch(); }

namespace {

constexpr int kHookCount = 4;  // the component hooks, by bit of Component::LoopHook

}  // namespace

std::string_view StageOf(LoopPhase phase) {
    switch (phase) {
        case LoopPhase::Input: return stages::kActions;
        case LoopPhase::StepInput: return stages::kStepInput;
        case LoopPhase::PhysicsStep: return stages::kPhysicsWorld;
        case LoopPhase::AfterPhysicsStep: return stages::kStepEnd;
        case LoopPhase::Tweens: return stages::kRoutines;
        case LoopPhase::Render: return stages::kRender;
        case LoopPhase::EndOfFrame: return stages::kSceneLoads;
    }
    // Reached only by a value outside the enumeration, which is treated like the end of the frame.
    return stages::kSceneLoads;
}

void LoopHookHandle::Remove() {
    if (_runtime) _runtime->RemoveHook(*this);
}

bool LoopHookHandle::IsAttached() const { return _runtime && _runtime->IsAttached(*this); }

Runtime::Runtime(double fixedDeltaTime) : _time(fixedDeltaTime), _routines(_time), _scenes(*this) {
    for (const LoopStage& stage : _schedule.Stages()) {
        auto run = std::make_unique<StageRun>();
        // The loop's own work in its stages, before the stage's components and hooks.
        if (stage.name == stages::kStepRoutines) run->builtIn = BuiltIn::StepRoutines;
        if (stage.name == stages::kRoutines) run->builtIn = BuiltIn::FrameRoutines;
        if (stage.name == stages::kSceneLoads) run->builtIn = BuiltIn::SceneLoads;
        // Runs and schedule stages are parallel lists: one index means the same stage in both, so
        // whatever is inserted into one must go into the other at the same place.
        _runs.push_back(std::move(run));
    }
    _firstFixed = _schedule.FirstFixed();
    _lastFixed = _schedule.LastFixed();
}

Runtime::~Runtime() {
    // Components may still talk to services while they are destroyed, so scenes go first, then the
    // services in the reverse order of their creation.
    _scenes.UnloadAll();
    for (auto it = _serviceOrder.rbegin(); it != _serviceOrder.rend(); ++it) {
        auto found = _services.find(*it);
        if (found == _services.end()) continue;
        // The list entry is found by the service's address, so it goes before the map erases the
        // service.
        ForgetListedService(found->second.get());
        _services.erase(found);
    }
}

void Runtime::ForgetListedService(const Service* service) {
    if (!service) return;
    std::erase_if(_serviceList, [service](const auto& entry) { return entry.second == service; });
}

void Runtime::AddStageAfter(std::string_view anchor, const LoopStage& stage) {
    const int existing = _schedule.Find(stage.name);
    // Asking again for a stage with the same clock is accepted and changes nothing, not even
    // checking the anchor. With a different clock the call goes on to the schedule, which refuses
    // the taken name.
    if (existing >= 0 && _schedule.At(existing).clock == stage.clock) return;
    AddStage(_schedule.InsertAfter(anchor, stage), stage);
}

void Runtime::AddStageBefore(std::string_view anchor, const LoopStage& stage) {
    const int existing = _schedule.Find(stage.name);
    if (existing >= 0 && _schedule.At(existing).clock == stage.clock) return;
    AddStage(_schedule.InsertBefore(anchor, stage), stage);
}

void Runtime::AddStage(int index, const LoopStage&) {
    // Components keep raw pointers to their StageRun. Each run is allocated separately, so
    // inserting here moves the owning pointers but not the runs themselves.
    _runs.insert(_runs.begin() + index, std::make_unique<StageRun>());
    _firstFixed = _schedule.FirstFixed();
    _lastFixed = _schedule.LastFixed();
}

LoopHookHandle Runtime::Attach(std::string_view stage, std::function<void()> hook) {
    StageRun& run = *_runs[static_cast<size_t>(_schedule.Require(stage))];
    // A hook attached while this stage's hooks run goes to a side list, since growing the main one
    // could move the callable being executed.
    const uint64_t id = _nextHookId++;
    (run.runningHooks > 0 ? run.attachedWhileRunning : run.hooks).push_back({id, std::move(hook)});
    return LoopHookHandle(this, id);
}

void Runtime::RemoveHook(const LoopHookHandle& handle) {
    if (handle._runtime != this) return;
    for (auto& run : _runs) {
        for (std::vector<Hook>* list : {&run->hooks, &run->attachedWhileRunning}) {
            for (Hook& h : *list) {
                if (h.id != handle._id || !h.call || h.removed) continue;
                // Kept in place while the list may be running, compacted after its stage; in a
                // running stage it may be the hook running, so it is only marked then.
                if (run->runningHooks > 0) {
                    // Emptying the callable now could destroy the captures of the very hook that
                    // is making this call.
                    h.removed = true;
                } else {
                    // Outside a run the callable is cleared at once, which releases what it
                    // captured. The empty entry stays until the stage's hooks next run.
                    h.call = nullptr;
                }
                run->hasRemovedHooks = true;
                return;
            }
        }
    }
}

bool Runtime::IsAttached(const LoopHookHandle& handle) const {
    if (handle._runtime != this) return false;
    for (const auto& run : _runs) {
        for (const std::vector<Hook>* list : {&run->hooks, &run->attachedWhileRunning}) {
            for (const Hook& h : *list) {
                if (h.id == handle._id) return h.call && !h.removed;
            }
        }
    }
    return false;
}

void Runtime::RunStageHooks(StageRun& run) {
    // Hooks attached while the stage runs wait for its next run.
    // Each runs in place, not copied out: while they run the list neither grows nor loses one.
    {
        // The depth drops in a destructor so that it is also restored when a hook throws.
        struct Running {
            int& depth;
            ~Running() { --depth; }
        } running{++run.runningHooks};
        for (const Hook& h : run.hooks) {
            if (h.call && !h.removed) h.call();
        }
    }
    // If a hook caused the same stage to run again, the inner run leaves the cleanup to the
    // outermost one, which is still walking the list.
    if (run.runningHooks > 0) return;
    // Removal comes before the merge, so a hook attached and removed during the same run never
    // reaches the main list.
    if (run.hasRemovedHooks) {
        std::erase_if(run.hooks, [](const Hook& h) { return !h.call || h.removed; });
        std::erase_if(run.attachedWhileRunning, [](const Hook& h) { return !h.call || h.removed; });
        run.hasRemovedHooks = false;
    }
    if (!run.attachedWhileRunning.empty()) {
        for (Hook& h : run.attachedWhileRunning) run.hooks.push_back(std::move(h));
        run.attachedWhileRunning.clear();
    }
}

void Runtime::RunStage(int index) {
    const LoopStage& stage = _schedule.At(index);
    if (!stage.runsAtTimeScaleZero && _time._timeScale == 0.0f) return;
    StageRun& run = *_runs[static_cast<size_t>(index)];
    switch (run.builtIn) {
        case BuiltIn::StepRoutines: _routines.StepPass(); break;
        case BuiltIn::FrameRoutines: _routines.FramePass(); break;
        case BuiltIn::SceneLoads:
            // Scene operations go first, so destruction they queue is carried out right after
            // them. What this stage's components and hooks queue waits for the next frame.
            _scenes.ProcessOperations();
            FlushDestroyed();
            break;
        case BuiltIn::None: break;
    }
    if (!run.components.empty()) RunComponents(run);
    RunStageHooks(run);
}

void Runtime::RunFixedStep() {
    // The count rises before the stages run, so a routine that asked for a step before this one
    // began is ready when StepPass compares the counts.
    ++_time._stepCount;
    _time._inPhysicsStep = true;
    RunStarts();
    for (int i = _firstFixed; i <= _lastFixed; ++i) RunStage(i);
    _time._inPhysicsStep = false;
}

void Runtime::Frame(double realSeconds) {
    if (realSeconds < 0.0) realSeconds = 0.0;
    _time._unscaledDeltaTime = static_cast<float>(realSeconds);
    _time._realTime += realSeconds;
    // The limit applies before the scale, and real time is not limited. With 0.5 real seconds, a
    // maximum of 0.1 and a scale of 0.5, game time advances by 0.05 and real time by 0.5.
    double scaled = std::min(realSeconds, static_cast<double>(_time._maximumDeltaTime)) * _time._timeScale;
    _time._deltaTime = static_cast<float>(scaled);
    _time._gameTime += scaled;
    ++_time._frameCount;

    const int firstFixed = _firstFixed;
    const int lastFixed = _lastFixed;
    const int stageCount = static_cast<int>(_schedule.Stages().size());

    // Starts run before the frame-start stages too, so a component that subscribes to input when
    // it starts sees the events of its first frame.
    RunStarts();
    for (int i = 0; i < firstFixed; ++i) RunStage(i);
    // Components created by the frame-start stages are started here, before the first fixed step.
    RunStarts();

    // Whole fixed steps only. The small tolerance keeps a frame of exactly one step length (the
    // headless simulator's case) from losing a step to rounding in the accumulator.
    const double step = _time._fixedDeltaTime;
    _time._accumulator += scaled;
    while (_time._accumulator + 1e-9 >= step) {
        // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried over;
        // _stepFollows is true during the first and false during the second. The lower bound of 0
        // keeps a step granted by the tolerance from leaving a negative remainder.
        _time._accumulator = std::max(0.0, _time._accumulator - step);
        _time._stepFollows = _time._accumulator + 1e-9 >= step;
        RunFixedStep();
    }
    _time._stepFollows = false;

    RunStarts();
    for (int i = lastFixed + 1; i < stageCount; ++i) RunStage(i);
}

void Runtime::Register(Component& c) {
    c._sequence = _nextSequence++;
    c._hooks = c.LoopHooks();
    // Placement comes before the component is counted or listed, so when it throws, no stage list
    // or queue holds the component.
    PlaceComponent(c);
    ++_componentCount;
    if (_iterating > 0) {
        // A stage is walking its components by index, and an insertion could shift them so that
        // one runs twice or is skipped.
        _pendingAdds.push_back(&c);
    } else {
        Insert(c);
    }
    if (_batchDepth > 0) {
        _batched.push_back(&c);
    } else {
        Activate(c);
    }
}

void Runtime::PlaceComponent(Component& c) {
    const Component::LoopPlacement placement = c.Placement();
    // The array follows the bits of LoopHook, not the order in which LoopPlacement declares its
    // fields. Index 3 is bit 8, the hook after the physics step, which is why indices 0 and 3 want
    // fixed-step stages.
    const std::string_view stageNames[kHookCount] = {placement.physicsStep, placement.frame, placement.afterFrame,
                                                     placement.afterPhysicsStep};
    for (int hook = 0; hook < kHookCount; ++hook) {
        c._stageOf[hook] = nullptr;
        if (!(c._hooks & (1 << hook))) continue;
        const int index = _schedule.Find(stageNames[hook]);
        const bool wantsFixed = hook == 0 || hook == 3;
        if (index < 0 || (_schedule.At(index).clock == StageClock::FixedStep) != wantsFixed) {
            throw ArgumentError(Format("{0} is placed in the loop stage '{1}', which {2}", c.TypeName(),
                                       stageNames[hook],
                                       index < 0 ? "does not exist"
                                                 : (wantsFixed ? "is not a fixed-step stage" : "is a fixed-step stage")));
        }
        StageRun& run = *_runs[static_cast<size_t>(index)];
        // A stage calls a single method on its components, so the first one placed there settles
        // the kind. Once OnFrame (bit 2) is in FrameUpdate, placing OnAfterFrame (bit 4) there
        // throws.
        if (run.hookBit != 0 && run.hookBit != (1 << hook)) {
            throw ArgumentError(Format("{0} is placed in the loop stage '{1}' for a second kind of hook", c.TypeName(),
                                       stageNames[hook]));
        }
        run.hookBit = 1 << hook;
        // The hooks in the order of Component::LoopHook's bits.
        constexpr void (Component::*methods[kHookCount])() = {&Component::OnPhysicsStep, &Component::OnFrame,
                                                               &Component::OnAfterFrame, &Component::OnAfterPhysicsStep};
        run.method = methods[hook];
        c._stageOf[hook] = &run;
    }
    c._orderNode = -1;
    if (placement.name.empty() && placement.after.empty()) return;
    const int node = placement.name.empty() ? -1 : OrderNodeFor(placement.name);
    if (placement.after.empty()) {
        c._orderNode = node;
        return;
    }
    // A type's relations are declared by every instance alike: the first one records them.
    int target = node;
    // A component that gives relations but no name gets a new node with an empty name to carry its
    // rank.
    if (target < 0) {
        target = static_cast<int>(_orderNodes.size());
        _orderNodes.push_back({});
    }
    std::vector<std::string> added;
    for (std::string_view a : placement.after) {
        // Makes a node for the name even if no such component has been added yet, so the relation
        // already holds when one arrives.
        OrderNodeFor(a);
        // Fetched again on each turn, because OrderNodeFor may have grown _orderNodes and moved
        // its elements.
        auto& after = _orderNodes[static_cast<size_t>(target)].after;
        if (std::find(after.begin(), after.end(), a) == after.end()) {
            after.emplace_back(a);
            added.emplace_back(a);
        }
    }
    if (!added.empty()) {
        try {
            RecomputeRanks();
        } catch (const ArgumentError&) {
            // Refused: the order stays as it was.
            auto& after = _orderNodes[static_cast<size_t>(target)].after;
            // Only the names added by this call are withdrawn; relations recorded earlier stay,
            // and the ranks are computed again from them.
            for (const std::string& a : added) std::erase(after, a);
            RecomputeRanks();
            throw;
        }
        ResortStages();
    }
    c._orderNode = target;
}

int Runtime::OrderNodeFor(std::string_view name) {
    for (size_t i = 0; i < _orderNodes.size(); ++i) {
        if (_orderNodes[i].name == name) return static_cast<int>(i);
    }
    _orderNodes.push_back({std::string(name), {}, 0});
    return static_cast<int>(_orderNodes.size()) - 1;
}

void Runtime::RecomputeRanks() {
    // Longest path from the unordered: at most one pass per node settles an order without cycles.
    for (auto& n : _orderNodes) n.rank = 0;
    // Each pass lifts a node above the names it runs after. If B runs after A and C after B, the
    // ranks settle at 0, 1 and 2, and a pass without changes ends the work.
    for (size_t pass = 0; pass <= _orderNodes.size(); ++pass) {
        bool changed = false;
        for (auto& n : _orderNodes) {
            for (const std::string& a : n.after) {
                // Every name a node runs after has a node of its own (PlaceComponent made it).
                const auto it = std::find_if(_orderNodes.begin(), _orderNodes.end(),
                                             [&a](const OrderNode& o) { return o.name == a; });
                const int rank = it->rank + 1;
                if (rank > n.rank) {
                    n.rank = rank;
                    changed = true;
                }
            }
        }
        if (!changed) return;
    }
    for (const auto& n : _orderNodes) {
        // Without a cycle ranks stay below the number of nodes. A cycle lifts its members in each
        // pass, so they exceed that number by the time the passes run out.
        if (n.rank > static_cast<int>(_orderNodes.size())) {
            throw ArgumentError(Format("The loop order of '{0}' runs after itself (a cycle of 'after' names)",
                                       n.name.empty() ? n.after.front() : n.name));
        }
    }
}

void Runtime::ResortStages() {
    // Never under a running stage: the lists are sorted again once no stage runs.
    _needsResort = true;
    MergePending();
}

int Runtime::Rank(const Component* c) const {
    // Components without a node share rank 0 with named ones that have no relations. A component
    // of rank 1 therefore runs after all of these in its stage, not just after the ones it names.
    return c->_orderNode < 0 ? 0 : _orderNodes[static_cast<size_t>(c->_orderNode)].rank;
}

void Runtime::Insert(Component& c) {
    // Null entries are never compared: every list is compacted before an insertion.
    for (int hook = 0; hook < kHookCount; ++hook) {
        if (!c._stageOf[hook]) continue;
        auto& list = static_cast<StageRun*>(c._stageOf[hook])->components;
        // The list is kept sorted by rank and then by sequence. Given (0, 3) and (1, 4), a new
        // component with rank 0 and sequence 9 goes between them.
        list.insert(std::upper_bound(list.begin(), list.end(), &c,
                                     [this](const Component* a, const Component* b) { return RunsBefore(a, b); }),
                    &c);
    }
}

bool Runtime::RunsBefore(const Component* a, const Component* b) const {
    const int ra = Rank(a), rb = Rank(b);
    return ra < rb || (ra == rb && a->_sequence < b->_sequence);
}

void Runtime::EndActivationBatch() {
    // Batches may nest; an inner one just lowers the depth and leaves activation to the outermost.
    if (--_batchDepth > 0) return;
    // The list is swapped out before any hook runs. The depth is 0 by now, so components that
    // these hooks add are activated straight from Register and don't disturb this loop.
    std::vector<Component*> batch;
    batch.swap(_batched);
    for (Component* c : batch) {
        if (!c->_destroyed) Activate(*c);
    }
}

void Runtime::Activate(Component& c) {
    if (c._destroyed || !c._object->ActiveInHierarchy()) return;
    // A component still waiting in an open batch is left to the end of that batch, even when
    // something enables it meanwhile.
    if (_batchDepth > 0 && std::find(_batched.begin(), _batched.end(), &c) != _batched.end()) return;
    if (!c._created) {
        // Set before the call, so that an Activate triggered from within OnCreate does not run the
        // hook twice.
        c._created = true;
        c.OnCreate();
        // OnCreate may have destroyed the component or deactivated its object, and then OnEnable
        // must not follow.
        if (c._destroyed || !c._object->ActiveInHierarchy()) return;
    }
    if (c._enabled && !c._live) {
        c._live = true;
        c.OnEnable();
        if (!c._started) QueueStart(c);
    }
}

void Runtime::Deactivate(Component& c) {
    if (c._live) {
        c._live = false;
        c.OnDisable();
    }
    // This comes after OnDisable and does not depend on _live, so a routine started by that hook
    // is stopped as well.
    _routines.StopAll(c);
}

void Runtime::QueueStart(Component& c) {
    if (c._queuedForStart) return;
    c._queuedForStart = true;
    _startQueue.push_back(&c);
}

void Runtime::RunStarts() {
    // OnStart may add components, which queue up behind; loop until the queue holds only
    // components that are waiting to be enabled.
    while (true) {
        bool ranAny = false;
        std::vector<Component*> queue;
        // Working on a swapped-out queue lets OnStart queue further components without changing
        // the vector being walked. They are taken up by the next turn of the outer loop.
        queue.swap(_startQueue);
        for (size_t i = 0; i < queue.size(); ++i) {
            Component* c = queue[i];
            if (!c) continue;
            if (c->_destroyed || c->_started) {
                c->_queuedForStart = false;
                continue;
            }
            if (!c->_live) {
                // A component disabled before its start keeps its place in the queue.
                // _queuedForStart stays true, so enabling it again does not add a second entry.
                _startQueue.push_back(c);
                continue;
            }
            c->_started = true;
            c->_queuedForStart = false;
            ranAny = true;
            c->OnStart();
        }
        // Whatever is left after a turn that started nothing is waiting to be enabled, and another
        // turn would change nothing.
        if (!ranAny) break;
    }
}

void Runtime::RunComponents(StageRun& run) {
    ++_iterating;
    const auto& list = run.components;
    const auto method = run.method;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // Checked at the moment of the call, because a component earlier in the list may have
        // disabled or unregistered this one during the same stage.
        if (c && c->_live && c->_started) (c->*method)();
    }
    --_iterating;
    // Usually nothing waits: the check is inline, out of the call.
    if (HasPending()) MergePending();
}

void Runtime::MergePending() {
    if (_iterating > 0) return;
    // The order of the three steps matters. Null entries go first because the comparison reads
    // both components, and sorting comes before the additions because Insert searches a sorted
    // list.
    if (_hasNulls) {
        for (auto& run : _runs) std::erase(run->components, nullptr);
        _hasNulls = false;
    }
    if (_needsResort) {
        _needsResort = false;
        for (auto& run : _runs) {
            std::stable_sort(run->components.begin(), run->components.end(),
                             [this](const Component* a, const Component* b) { return RunsBefore(a, b); });
        }
    }
    if (_pendingAdds.empty()) return;
    std::vector<Component*> adds;
    adds.swap(_pendingAdds);
    for (Component* c : adds) {
        if (c) Insert(*c);
    }
}

// Takes the component out of every list that refers to it. Stage entries become null instead of
// being erased, which keeps the indices of a running stage intact; if nothing is running, the
// MergePending at the end removes them at once.
void Runtime::Unregister(Component& c) {
    for (int hook = 0; hook < kHookCount; ++hook) {
        if (!c._stageOf[hook]) continue;
        auto& list = static_cast<StageRun*>(c._stageOf[hook])->components;
        auto it = std::find(list.begin(), list.end(), &c);
        if (it != list.end()) {
            *it = nullptr;
            _hasNulls = true;
        }
    }
    std::replace(_pendingAdds.begin(), _pendingAdds.end(), &c, static_cast<Component*>(nullptr));
    std::erase(_startQueue, &c);
    std::erase(_batched, &c);
    --_componentCount;
    MergePending();
}

void Runtime::Destroy(SceneObject& object) {
    if (std::find(_destroyQueue.begin(), _destroyQueue.end(), &object) == _destroyQueue.end()) {
        // The object stays whole until FlushDestroyed runs. Asking twice leaves one entry, so it
        // is not destroyed a second time after it has been freed.
        _destroyQueue.push_back(&object);
    }
}

void Runtime::Destroy(Component& component) {
    if (std::find(_componentDestroyQueue.begin(), _componentDestroyQueue.end(), &component) ==
        _componentDestroyQueue.end()) {
        _componentDestroyQueue.push_back(&component);
    }
}

void Runtime::DestroyComponentNow(Component& c) {
    if (c._destroyed) return;
    Deactivate(c);
    // Set before OnDestroy, so that calls from that hook can no longer start routines or activate
    // the component, and a nested destruction returns at once.
    c._destroyed = true;
    if (c._created) c.OnDestroy();
    _routines.StopAll(c);
    Unregister(c);
}

void Runtime::DestroyImmediate(SceneObject& object) {
    if (object._destroyed) return;
    std::vector<SceneObject*> subtree{&object};
    // The vector grows as it is walked, which gathers the object and its descendants level by
    // level, parents before children.
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (SceneObject* child : subtree[i]->_children) subtree.push_back(child);
    }
    // Everything is disabled before anything is destroyed, so OnDestroy never sees a live sibling.
    for (SceneObject* o : subtree) {
        for (auto& c : o->_components) Deactivate(*c);
    }
    for (SceneObject* o : subtree) {
        o->_destroyed = true;
        for (auto& c : o->_components) DestroyComponentNow(*c);
    }
    // Drop any queued destruction of these objects before they are freed.
    std::erase_if(_destroyQueue, [&](SceneObject* q) {
        return q != &object && std::find(subtree.begin(), subtree.end(), q) != subtree.end();
    });
    if (object._parent) {
        auto& siblings = object._parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
        object._parent = nullptr;
    } else {
        object._scene->RemoveRoot(object);
    }
    // Taken before the loop, because its first turn releases the object itself.
    Scene& scene = *object._scene;
    for (SceneObject* o : subtree) {
        for (auto& c : o->_components) {
            // The component is about to be freed with its object, so a pending request to destroy
            // it must not remain for FlushDestroyed.
            std::erase(_componentDestroyQueue, c.get());
        }
        scene.Release(*o).reset();
    }
}

void Runtime::FlushDestroyed() {
    // Components go before objects, while their owners still exist. Both loops test the queue
    // again after each entry, so an OnDestroy that adds to the queue being emptied is served in
    // the same flush.
    while (!_componentDestroyQueue.empty()) {
        Component* c = _componentDestroyQueue.back();
        _componentDestroyQueue.pop_back();
        SceneObject& owner = c->Object();
        DestroyComponentNow(*c);
        // Erasing the owning pointer frees the component, so this follows its OnDestroy and its
        // removal from the lists.
        std::erase_if(owner._components, [&](const auto& p) { return p.get() == c; });
    }
    while (!_destroyQueue.empty()) {
        SceneObject* o = _destroyQueue.front();
        // The entry leaves the queue before the object is destroyed, since the hooks that run then
        // may queue more.
        _destroyQueue.erase(_destroyQueue.begin());
        DestroyImmediate(*o);
    }
}

}  // namespace engine
