#include "engine/scene/Runtime.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace engine {

ActivationBatch::ActivationBatch(Runtime& runtime) : _runtime(runtime) { _runtime.BeginActivationBatch(); }
ActivationBatch::~ActivationBatch() { _runtime.EndActivationBatch(); }

Runtime::Runtime(double fixedDeltaTime) : _time(fixedDeltaTime), _routines(_time), _scenes(*this) {}

Runtime::~Runtime() {
    // Components may still talk to services while they are destroyed, so scenes go first, then the
    // services in the reverse order of their creation.
    _scenes.UnloadAll();
    for (auto it = _serviceOrder.rbegin(); it != _serviceOrder.rend(); ++it) _services.erase(*it);
}

void Runtime::AddHook(LoopPhase phase, std::function<void()> hook) {
    _hooks[static_cast<int>(phase)].push_back(std::move(hook));
}

void Runtime::RunHooks(LoopPhase phase) {
    auto it = _hooks.find(static_cast<int>(phase));
    if (it == _hooks.end()) return;
    for (auto& hook : it->second) hook();
}

void Runtime::Frame(double realSeconds) {
    if (realSeconds < 0.0) realSeconds = 0.0;
    _time._unscaledDeltaTime = static_cast<float>(realSeconds);
    _time._realTime += realSeconds;
    double scaled = std::min(realSeconds, static_cast<double>(_time._maximumDeltaTime)) * _time._timeScale;
    _time._deltaTime = static_cast<float>(scaled);
    _time._gameTime += scaled;
    ++_time._frameCount;

    // Starts run before the input phase too, so a component that subscribes to input when it
    // starts sees the events of its first frame.
    RunStarts();
    RunHooks(LoopPhase::Input);
    RunStarts();

    // Whole fixed steps only. The small tolerance keeps a frame of exactly one step length (the
    // headless simulator's case) from losing a step to rounding in the accumulator.
    const double step = _time._fixedDeltaTime;
    _time._accumulator += scaled;
    while (_time._accumulator + 1e-9 >= step) {
        _time._accumulator = std::max(0.0, _time._accumulator - step);
        ++_time._stepCount;
        _time._inPhysicsStep = true;
        RunStarts();
        RunHooks(LoopPhase::StepInput);
        RunPhase(0, &Component::OnPhysicsStep);
        RunHooks(LoopPhase::PhysicsStep);
        _routines.StepPass();
        RunPhase(3, &Component::OnAfterPhysicsStep);
        RunHooks(LoopPhase::AfterPhysicsStep);
        _time._inPhysicsStep = false;
    }

    RunStarts();
    RunPhase(1, &Component::OnFrame);
    _routines.FramePass();
    RunHooks(LoopPhase::Tweens);
    RunPhase(2, &Component::OnAfterFrame);
    RunHooks(LoopPhase::Render);
    _scenes.ProcessOperations();
    FlushDestroyed();
    RunHooks(LoopPhase::EndOfFrame);
}

void Runtime::Register(Component& c) {
    c._sequence = _nextSequence++;
    c._order = c.ExecutionOrder();
    c._hooks = c.LoopHooks();
    ++_componentCount;
    if (_iterating > 0) {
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

void Runtime::Insert(Component& c) {
    // Null entries are never compared: every list is compacted before an insertion.
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        if (!(c._hooks & (1 << phase))) continue;
        auto& list = _phases[phase];
        list.insert(std::upper_bound(list.begin(), list.end(), &c, RunsBefore), &c);
    }
}

bool Runtime::RunsBefore(const Component* a, const Component* b) {
    return a->_order < b->_order || (a->_order == b->_order && a->_sequence < b->_sequence);
}

void Runtime::EndActivationBatch() {
    if (--_batchDepth > 0) return;
    std::vector<Component*> batch;
    batch.swap(_batched);
    for (Component* c : batch) {
        if (!c->_destroyed) Activate(*c);
    }
}

void Runtime::Activate(Component& c) {
    if (c._destroyed || !c._object->ActiveInHierarchy()) return;
    if (_batchDepth > 0 && std::find(_batched.begin(), _batched.end(), &c) != _batched.end()) return;
    if (!c._created) {
        c._created = true;
        c.OnCreate();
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
        queue.swap(_startQueue);
        for (size_t i = 0; i < queue.size(); ++i) {
            Component* c = queue[i];
            if (!c) continue;
            if (c->_destroyed || c->_started) {
                c->_queuedForStart = false;
                continue;
            }
            if (!c->_live) {
                _startQueue.push_back(c);
                continue;
            }
            c->_started = true;
            c->_queuedForStart = false;
            ranAny = true;
            c->OnStart();
        }
        if (!ranAny) break;
    }
}

void Runtime::RunPhase(int phase, void (Component::*hook)()) {
    ++_iterating;
    const auto& list = _phases[phase];
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c && c->_live && c->_started) (c->*hook)();
    }
    --_iterating;
    MergePending();
}

void Runtime::MergePending() {
    if (_iterating > 0) return;
    if (_hasNulls) {
        for (auto& list : _phases) std::erase(list, nullptr);
        _hasNulls = false;
    }
    if (_pendingAdds.empty()) return;
    std::vector<Component*> adds;
    adds.swap(_pendingAdds);
    for (Component* c : adds) {
        if (c) Insert(*c);
    }
}

void Runtime::Unregister(Component& c) {
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        if (!(c._hooks & (1 << phase))) continue;
        auto& list = _phases[phase];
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
    c._destroyed = true;
    if (c._created) c.OnDestroy();
    _routines.StopAll(c);
    Unregister(c);
}

void Runtime::DestroyImmediate(SceneObject& object) {
    if (object._destroyed) return;
    std::vector<SceneObject*> subtree{&object};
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
    Scene& scene = *object._scene;
    for (SceneObject* o : subtree) {
        for (auto& c : o->_components) {
            std::erase(_componentDestroyQueue, c.get());
        }
        scene.Release(*o).reset();
    }
}

void Runtime::FlushDestroyed() {
    while (!_componentDestroyQueue.empty()) {
        Component* c = _componentDestroyQueue.back();
        _componentDestroyQueue.pop_back();
        SceneObject& owner = c->Object();
        DestroyComponentNow(*c);
        std::erase_if(owner._components, [&](const auto& p) { return p.get() == c; });
    }
    while (!_destroyQueue.empty()) {
        SceneObject* o = _destroyQueue.front();
        _destroyQueue.erase(_destroyQueue.begin());
        DestroyImmediate(*o);
    }
}

}  // namespace engine
