/*
 * Runs an animator controller on a scene object: it owns the parameter values and one player per
 * layer, and advances the players on the frame or the physics step according to the update mode.
 * An update first moves every layer's states on, then evaluates the pose stage, the IK callbacks
 * and the IK stage, in that order. Game code steers it through parameters, Play, event receivers
 * and state behaviours, by name or index; a wrong name or index is generally reported as a warning
 * and the call does nothing or returns a default. The layer players are rebuilt with each
 * controller, whereas behaviour factories, receivers and callbacks stay with the animator.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace engine {

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

// A copy shares the controller but gets fresh layers and default parameters. Receivers, callbacks,
// stages and behaviour factories are not taken over, so whoever uses the copy must bind them
// again.
Animator::Animator(const Animator& other)
    : CopyableComponent<Animator>(other), _updateMode(other._updateMode), _speed(other._speed) {
    SetController(other._controller);
}

void Animator::OnCreate() { _objectName = Object().Name(); }

// The name is filled in by OnCreate; a warning raised earlier, such as from the constructor, just
// says "Animator".
std::string Animator::Label() const {
    return _objectName.empty() ? std::string("Animator") : Format("Animator on \"{0}\"", _objectName);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Advance and EvaluateStages are walking the layers while this flag is set. Clearing the list
    // then would destroy the player whose code is still running.
    if (_updating) {
        Log::Warning(Format("{0}: the controller cannot be replaced during the animator's own update", Label()));
        return;
    }
    _controller = std::move(controller);
    _layers.clear();
    _warnings.Clear();
    // Makes the next Advance check the new controller's behaviour names against the bound
    // factories.
    _bindingsChecked = false;
    _ik.Reset();
    if (!_controller) {
        _parameters.Reset({});
        return;
    }
    _parameters.Reset(_controller->parameters);
    _layers.reserve(_controller->layers.size());
    for (size_t i = 0; i < _controller->layers.size(); ++i) {
        _layers.emplace_back(_controller->layers[i], static_cast<int>(i));
    }
    // Factories outlive the controller they were bound under, so behaviours bound earlier are
    // created again for the new layers.
    for (const auto& [name, factory] : _behaviourFactories) InstantiateBehaviours(name, factory);
}

void Animator::ResetToDefaults() {
    if (!_controller) return;
    // Parameters go back first, because each layer's Restart is handed them.
    _parameters.Reset(_controller->parameters);
    for (AnimatorLayerPlayer& layer : _layers) layer.Restart(*this, _parameters);
    _ik.Reset();
}

void Animator::OnPhysicsStep() {
    if (_updateMode != AnimatorUpdateMode::FixedStep) return;
    // With a pose to evaluate, the frame runs the stages and the IK pass again at its own
    // positions; doing them here as well would only work out goals the frame overwrites.
    const bool frameEvaluates = _poseStage || _ikStage;
    // Without a pose or IK stage the step evaluates too, so IK callbacks still run, once per
    // physics step.
    Advance(GetTime().FixedDeltaTime() * _speed, !frameEvaluates);
}

void Animator::OnFrame() {
    if (_updateMode == AnimatorUpdateMode::FixedStep) {
        // The states advance on the physics step; a pose (a humanoid body) is evaluated again at
        // each frame's positions.
        if ((_poseStage || _ikStage) && _framePoses) Evaluate();
        return;
    }
    const Time& time = GetTime();
    const float dt = _updateMode == AnimatorUpdateMode::UnscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime();
    Advance(dt * _speed);
}

// For callers that drive the animator by hand: it moves the states and evaluates in one go, taking
// the seconds as they are, without the speed factor.
void Animator::Advance(float seconds) { Advance(seconds, true); }

void Animator::Advance(float seconds, bool evaluate) {
    if (!_controller) return;
    // Left until the first advance so that game code has had time to bind its behaviours.
    if (!_bindingsChecked) WarnUnboundBehaviours();
    // A negative, zero or non-finite time counts as zero, so a negative speed does not play
    // backwards; the layers are still updated, with no time passing.
    const double dt = std::isfinite(seconds) && seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    _updating = true;
    // All layers finish their state changes before anything is evaluated, so the stages see one
    // consistent moment.
    for (AnimatorLayerPlayer& layer : _layers) layer.Update(*this, dt, _parameters);
    if (evaluate) EvaluateStages();
    _updating = false;
}

// Works out the pose again without moving time, for frames that fall between physics steps.
void Animator::Evaluate() {
    if (!_controller) return;
    _updating = true;
    EvaluateStages();
    _updating = false;
}

void Animator::EvaluateStages() {
    // The pose comes first so that IK callbacks can build on it, and the IK stage comes last so
    // that it sees what they set.
    if (_poseStage) _poseStage(*this);
    _ik.BeginPass();
    // The list is tested again for every layer, since callbacks may have removed themselves during
    // the previous one.
    for (size_t i = 0; i < _layers.size() && !_ikCallbacks.empty(); ++i) {
        if (!_layers[i].Definition().ikPass) continue;
        if (_ikCallbacks.size() == 1) {
            // The usual single callback, called from a copy of itself in case it removes itself,
            // without copying the list.
            const IKPassCallback callback = _ikCallbacks.front().second;
            callback(static_cast<int>(i));
            continue;
        }
        // The copy also means that a callback removed by an earlier one in the list still runs for
        // this layer, and one added now waits for the next.
        const auto callbacks = _ikCallbacks;  // a callback may remove itself
        for (const auto& [id, callback] : callbacks) callback(static_cast<int>(i));
    }
    if (_ikStage) _ikStage(*this);
}

// --- parameters --------------------------------------------------------------------------------------

int Animator::Checked(const std::string& name, AnimatorParameterType type, const char* operation) const {
    // Shared gate of the accessors that take a name: it returns the index, or -1 with a warning
    // when the parameter is missing or of another type. Setters then do nothing and getters return
    // zero or false. The warning key includes the operation for a wrong type, but not for a
    // missing name.
    const int index = _parameters.Find(name);
    if (index < 0) {
        _warnings.Warn("parameter:" + name, Format("{0}: parameter \"{1}\" does not exist", Label(), name));
        return -1;
    }
    const AnimatorParameterType actual = _parameters.Type(index);
    if (actual != type) {
        _warnings.Warn("type:" + name + ":" + operation,
                       Format("{0}: {1} on parameter \"{2}\", which is a {3}", Label(), operation, name, ToString(actual)));
        return -1;
    }
    return index;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (int i = Checked(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) _parameters.SetFloat(i, value);
}
void Animator::SetInt(const std::string& name, int value) {
    if (int i = Checked(name, AnimatorParameterType::Int, "SetInt"); i >= 0) _parameters.SetInt(i, value);
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Checked(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) _parameters.SetBool(i, value);
}
void Animator::SetTrigger(const std::string& name) {
    // A trigger is stored as a bool. GetTrigger only reads it, so looking does not use it up.
    if (int i = Checked(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) _parameters.SetBool(i, true);
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Checked(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) _parameters.SetBool(i, false);
}
float Animator::GetFloat(const std::string& name) const {
    const int i = Checked(name, AnimatorParameterType::Float, "GetFloat");
    // Zero is also the answer for a missing parameter, so the result alone does not tell the two
    // apart.
    return i >= 0 ? _parameters.Float(i) : 0.0f;
}
int Animator::GetInt(const std::string& name) const {
    const int i = Checked(name, AnimatorParameterType::Int, "GetInt");
    return i >= 0 ? _parameters.Int(i) : 0;
}
bool Animator::GetBool(const std::string& name) const {
    const int i = Checked(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && _parameters.Bool(i);
}
bool Animator::GetTrigger(const std::string& name) const {
    const int i = Checked(name, AnimatorParameterType::Trigger, "GetTrigger");
    return i >= 0 && _parameters.Bool(i);
}

void Animator::SetFloat(int index, float value) {
    // The range is tested before the type, as Type needs a valid index. Indices follow the current
    // controller's parameter list, so look them up again after changing controllers.
    if (index >= 0 && index < _parameters.Count() && _parameters.Type(index) == AnimatorParameterType::Float) {
        _parameters.SetFloat(index, value);
        return;
    }
    _warnings.Warn(Format("index:{0}:float", index), Format("{0}: SetFloat on parameter index {1}, which is no float", Label(), index));
}

void Animator::SetBool(int index, bool value) {
    if (index >= 0 && index < _parameters.Count() && _parameters.Type(index) == AnimatorParameterType::Bool) {
        _parameters.SetBool(index, value);
        return;
    }
    _warnings.Warn(Format("index:{0}:bool", index), Format("{0}: SetBool on parameter index {1}, which is no bool", Label(), index));
}

// --- layers and states -------------------------------------------------------------------------------

const AnimatorLayerPlayer* Animator::Layer(int layer) const {
    // The pointer leads into the layer list and is good only until SetController rebuilds it.
    if (layer >= 0 && layer < LayerCount()) return &_layers[layer];
    _warnings.Warn(Format("layer:{0}", layer), Format("{0}: layer {1} does not exist", Label(), layer));
    return nullptr;
}

AnimatorLayerPlayer* Animator::Layer(int layer) {
    // Reuses the const overload's check and warning; dropping const is legitimate because this
    // overload is only called on a non-const animator.
    return const_cast<AnimatorLayerPlayer*>(static_cast<const Animator*>(this)->Layer(layer));
}

// Gives -1 without a controller, and does not warn here, so it can be used to ask whether a layer
// exists.
int Animator::GetLayerIndex(const std::string& name) const { return _controller ? _controller->FindLayer(name) : -1; }

std::string_view Animator::GetLayerName(int layer) const {
    const AnimatorLayerPlayer* l = Layer(layer);
    return l ? std::string_view(l->Definition().name) : std::string_view();
}

float Animator::GetLayerWeight(int layer) const {
    const AnimatorLayerPlayer* l = Layer(layer);
    return l ? l->Weight() : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (AnimatorLayerPlayer* l = Layer(layer)) l->SetWeight(Clamp01(weight));
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    const AnimatorLayerPlayer* l = Layer(layer);
    // For a layer that does not exist the caller gets a default-constructed info.
    return l ? l->CurrentInfo(_parameters) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    const AnimatorLayerPlayer* l = Layer(layer);
    return l ? l->NextInfo(_parameters) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    const AnimatorLayerPlayer* l = Layer(layer);
    return l && l->InTransition();
}

AnimatorTransitionInfo Animator::GetTransitionInfo(int layer) const {
    const AnimatorLayerPlayer* l = Layer(layer);
    return l ? l->TransitionInfo() : AnimatorTransitionInfo{};
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    // NaN or infinity starts the state at its beginning.
    const double t = std::isfinite(normalizedTime) ? static_cast<double>(normalizedTime) : 0.0;
    // A negative layer means search: the first layer in order that has the state plays it, and the
    // others are left alone even if they have one of the same name.
    if (layer < 0) {
        for (AnimatorLayerPlayer& l : _layers) {
            const int state = l.Definition().FindState(stateName);
            if (state >= 0) return l.Play(*this, _parameters, state, t);
        }
        _warnings.Warn("state:" + stateName, Format("{0}: no layer has a state \"{1}\"", Label(), stateName));
        return;
    }
    auto [l, state] = FindState(layer, stateName);
    if (l) l->Play(*this, _parameters, state, t);
}

// Resolves layer and state together. A null player means that one of them was missing and has been
// warned about, so callers test only the pointer.
std::pair<AnimatorLayerPlayer*, int> Animator::FindState(int layer, const std::string& stateName) {
    AnimatorLayerPlayer* l = Layer(layer);
    if (!l) return {nullptr, -1};
    const int state = l->Definition().FindState(stateName);
    if (state < 0) {
        _warnings.Warn(Format("state:{0}:{1}", layer, stateName),
                       Format("{0}: layer \"{1}\" has no state \"{2}\"", Label(), l->Definition().name, stateName));
        return {nullptr, -1};
    }
    return {l, state};
}

// --- events and behaviours ---------------------------------------------------------------------------

int Animator::AddEventReceiver(const std::string& function, EventReceiver receiver) {
    // Receivers and IK callbacks draw from the same counter, so an id given to one is never also
    // held by the other.
    const int id = _nextId++;
    _receivers[function].push_back({id, std::move(receiver)});
    return id;
}

void Animator::RemoveEventReceiver(int id) {
    // The function name is not needed, as ids are unique across all lists. A list left empty
    // counts as having no receiver when its event fires.
    for (auto& [name, list] : _receivers) {
        std::erase_if(list, [id](const Receiver& r) { return r.id == id; });
    }
}

void Animator::DispatchEvent(const std::string& function) {
    auto it = _receivers.find(function);
    if (it == _receivers.end() || it->second.empty()) {
        _warnings.Warn("event:" + function,
                       Format("{0}: animation event \"{1}\" has no receiver", Label(), function));
        return;
    }
    // A receiver may add or remove receivers; this event goes to those present when it fired.
    const std::vector<Receiver> receivers = it->second;
    // A receiver removed by an earlier one in this loop is still called once, so whatever it
    // captures must live until the dispatch is over.
    for (const Receiver& r : receivers) r.call();
}

void Animator::BindStateBehaviour(const std::string& name, BehaviourFactory factory) {
    // Stored even when there is no controller yet; SetController applies it later. Binding a name
    // twice keeps both factories, and matching states get a behaviour from each.
    _behaviourFactories.emplace_back(name, factory);
    InstantiateBehaviours(name, factory);
}

void Animator::InstantiateBehaviours(const std::string& name, const BehaviourFactory& factory) {
    for (AnimatorLayerPlayer& layer : _layers) {
        const AnimatorLayer& def = layer.Definition();
        for (size_t s = 0; s < def.states.size(); ++s) {
            for (const std::string& wanted : def.states[s].behaviours) {
                // The factory is called once per match, so two states that list the same name each
                // get the result of their own call.
                if (wanted == name) layer.AttachBehaviour(static_cast<int>(s), factory(*this));
            }
        }
    }
}

// Game code binds its behaviours when it is created or starts; by the first update a name that is
// still unbound is most likely a misspelling in the controller file.
void Animator::WarnUnboundBehaviours() {
    // Set before the scan so that it runs once per controller. Advance has already made sure that
    // there is one.
    _bindingsChecked = true;
    for (const AnimatorLayer& layer : _controller->layers) {
        for (const AnimatorState& state : layer.states) {
            for (const std::string& name : state.behaviours) {
                const bool bound = std::any_of(_behaviourFactories.begin(), _behaviourFactories.end(),
                                               [&](const auto& entry) { return entry.first == name; });
                if (!bound) {
                    _warnings.Warn("behaviour:" + name,
                                   Format("{0}: state \"{1}\" carries the behaviour \"{2}\", which nothing bound",
                                          Label(), state.name, name));
                }
            }
        }
    }
}

// Attaches to the current layer player only. Unlike a bound factory it is not remembered, so it is
// gone after SetController and must be added again.
void Animator::AddStateBehaviour(int layer, const std::string& stateName, std::shared_ptr<StateBehaviour> behaviour) {
    auto [l, state] = FindState(layer, stateName);
    if (l) l->AttachBehaviour(state, std::move(behaviour));
}

int Animator::AddIKPassCallback(IKPassCallback callback) {
    const int id = _nextId++;
    // Callbacks run in the order they were added, for each layer that has its IK pass on.
    _ikCallbacks.emplace_back(id, std::move(callback));
    return id;
}

void Animator::RemoveIKPassCallback(int id) {
    std::erase_if(_ikCallbacks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine
