/*
 * Turns control readings into started, performed and canceled callbacks for one action. Build must
 * succeed before Enable has any effect; it turns the binding definitions into runtime bindings,
 * each with its own processors and, on button actions, interaction slots. A control change enters
 * through OnBindingChanged, Evaluate reads and processes the value, and the action type decides
 * whether it is reported directly, compared across bindings or fed to interactions. Interactions
 * answer through InputInteractionContext, which writes the phase, owner and value they share and
 * then calls Report. Callbacks may disable the action, so code that continues after a Report
 * checks _enabled again.
 */
#include "engine/input/InputAction.h"

#include <limits>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/BuiltInInteractions.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputPath.h"
#include "engine/input/InputRegistry.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {

// Names other than these, including an empty one, count as one-dimensional, so a button or axis
// needs no entry here.
int DimsOfControlType(const std::string& type) {
    if (InputPath::NamesEqual(type, "Vector2") || InputPath::NamesEqual(type, "Stick")) return 2;
    if (InputPath::NamesEqual(type, "Vector3")) return 3;
    return 1;
}

// The value of the most actuated control of a list; the first wins a tie, so a binding does not
// flicker between two devices that read the same.
InputValue MostActuated(const std::vector<const InputControl*>& controls, int dims, const InputControl*& source) {
    source = nullptr;
    InputValue best = InputValue::Zero(dims);
    // Starting below zero lets a control that reads 0 become the source; with a starting value of
    // 0, a list of resting controls would leave source null as if nothing were bound.
    float bestMagnitude = -1.0f;
    for (const InputControl* control : controls) {
        const InputValue value = control->ReadValue();
        const float magnitude = value.Magnitude();
        if (magnitude > bestMagnitude) {
            best = value;
            bestMagnitude = magnitude;
            source = control;
        }
    }
    return best;
}

// Gives a composite its part values by name. It keeps only a reference to the parts, so it must
// not outlive the vector built in Evaluate.
class PartsReader : public InputCompositeParts {
public:
    explicit PartsReader(const std::vector<std::pair<std::string, std::vector<const InputControl*>>>& parts)
        : _parts(parts) {}
    float Read(std::string_view part) const override {
        // Several entries may share a part name, and the strongest control among them wins: two
        // "up" entries reading 0.2 and 0.7 give 0.7. A part with no controls reads 0, and the
        // result is never negative.
        float best = 0.0f;
        for (const auto& [name, controls] : _parts) {
            if (!InputPath::NamesEqual(name, part)) continue;
            for (const InputControl* control : controls) {
                const float value = control->ReadValue().Magnitude();
                if (value > best) best = value;
            }
        }
        return best;
    }

private:
    const std::vector<std::pair<std::string, std::vector<const InputControl*>>>& _parts;
};

}  // namespace

InputAction::InputAction(InputActionMap& map, InputActionData data) : _map(&map), _data(std::move(data)) {
    _value = InputValue::Zero(DimsOfControlType(_data.expectedControlType));
}

InputAction::~InputAction() = default;

std::string InputAction::Path() const { return _map->Name() + "/" + _data.name; }

InputSystem* InputAction::System() const { return _map->Asset().System(); }

void InputAction::AddBinding(const InputBindingData& binding) { _bindingData.push_back(binding); }

// Makes one runtime binding per definition entry that is not a part; parts are folded into the
// composite before them. The entries composite, part, part, plain give bindings 0 and 1 with
// firstData 0 and 3, so a runtime index is not an index into _bindingData. Slots are referred to
// by pointer while the action runs, so _bindings must keep its shape after this.
void InputAction::Build(const InputRegistry& registry) {
    _bindings.clear();
    const std::vector<InputCall> actionProcessors = ParseInputCalls(_data.processors);
    const std::vector<InputCall> actionInteractions = ParseInputCalls(_data.interactions);
    // The loop below looks at the action's processors only when it creates a binding, so this
    // check also catches an unknown name on an action that has no bindings.
    for (const InputCall& call : actionProcessors) {
        if (!registry.HasProcessor(call.name)) throw ArgumentError(Format("unknown processor \"{0}\"", call.name));
    }
    for (size_t i = 0; i < _bindingData.size(); ++i) {
        const InputBindingData& data = _bindingData[i];
        try {
        if (data.isPartOfComposite) {
            // Only the last binding can take parts, so a plain binding placed between a composite
            // and its part makes the part an error.
            if (_bindings.empty() || !_bindings.back().composite) {
                throw ArgumentError(Format("part \"{0}\" does not follow a composite", data.name));
            }
            Binding& owner = _bindings.back();
            if (!owner.composite->HasPart(data.name)) {
                throw ArgumentError(Format("composite \"{0}\" has no part \"{1}\"", owner.path, data.name));
            }
            InputPath parsed;
            if (!InputPath::Parse(data.path, parsed)) throw ArgumentError(Format("bad control path \"{0}\"", data.path));
            owner.parts.push_back({data.name, data.path, {}});
            continue;
        }
        Binding binding;
        binding.firstData = static_cast<int>(i);
        binding.path = data.path;
        if (data.isComposite) {
            // A composite's path is read as a call with optional parameters, not as a control
            // path; the control paths come from its parts.
            const std::vector<InputCall> calls = ParseInputCalls(data.path);
            if (calls.size() != 1) throw ArgumentError(Format("composite \"{0}\" must name one composite", data.path));
            binding.composite = registry.CreateComposite(calls[0].name);
            if (!binding.composite) throw ArgumentError(Format("unknown composite \"{0}\"", calls[0].name));
            ApplyInputCall(*binding.composite, calls[0]);
        } else {
            InputPath parsed;
            if (!InputPath::Parse(data.path, parsed)) throw ArgumentError(Format("bad control path \"{0}\"", data.path));
        }
        auto addProcessor = [&](const InputCall& call) {
            std::unique_ptr<InputProcessor> processor = registry.CreateProcessor(call.name);
            if (!processor) throw ArgumentError(Format("unknown processor \"{0}\"", call.name));
            ApplyInputCall(*processor, call);
            binding.processors.push_back(std::move(processor));
        };
        // Order changes the result: for an input of 0.8, Scale by 2 on the binding and then Clamp
        // to 0..1 on the action gives 1, while the reverse would give 1.6. Each binding gets its
        // own instances of the action's processors.
        for (const InputCall& call : ParseInputCalls(data.processors)) addProcessor(call);
        for (const InputCall& call : actionProcessors) addProcessor(call);
        if (_data.type == InputActionType::Button) {
            std::vector<InputCall> interactions = ParseInputCalls(data.interactions);
            // Interactions on the binding replace those of the action instead of adding to them.
            if (interactions.empty()) interactions = actionInteractions;
            for (const InputCall& call : interactions) {
                std::unique_ptr<InputInteraction> interaction = registry.CreateInteraction(call.name);
                if (!interaction) throw ArgumentError(Format("unknown interaction \"{0}\"", call.name));
                ApplyInputCall(*interaction, call);
                // The current size is the index this binding receives when it is pushed below;
                // Feed uses it to find the binding from the slot.
                binding.slots.push_back({std::move(interaction), static_cast<int>(_bindings.size())});
            }
            // ProcessButton does nothing but feed slots, so a button binding without one would
            // never report.
            if (binding.slots.empty()) {
                binding.slots.push_back({std::make_unique<DefaultPressInteraction>(), static_cast<int>(_bindings.size())});
            }
        } else if (!data.interactions.empty() || !_data.interactions.empty()) {
            throw ArgumentError("interactions are only run on button actions");
        }
        _bindings.push_back(std::move(binding));
        } catch (const ArgumentError& error) {
            throw ArgumentError(Format("binding {0} (\"{1}\"): {2}", i, data.path, error.what()));
        }
    }
    // Parts follow their composite, so an empty one can be recognised only after the last entry
    // has been read.
    for (const Binding& binding : _bindings) {
        if (binding.composite && binding.parts.empty()) {
            throw ArgumentError(Format("composite \"{0}\" has no parts", binding.path));
        }
    }
    // Reached only when nothing threw; after a failed first Build, Enable returns without doing
    // anything.
    _built = true;
}

void InputAction::ResolveControls(const InputSystem& system) {
    for (Binding& binding : _bindings) {
        if (binding.composite) {
            for (Part& part : binding.parts) part.controls = system.FindControls(part.path);
        } else {
            binding.controls = system.FindControls(binding.path);
        }
    }
}

// The index must be within 0..BindingCount()-1, as it is not checked here. For a composite the
// part lists are joined without removing duplicates, so a control bound to two parts appears
// twice.
std::vector<const InputControl*> InputAction::BoundControls(int binding) const {
    const Binding& b = _bindings[static_cast<size_t>(binding)];
    if (!b.composite) return b.controls;
    std::vector<const InputControl*> all;
    for (const Part& part : b.parts) all.insert(all.end(), part.controls.begin(), part.controls.end());
    return all;
}

void InputAction::Enable() {
    if (_enabled) return;
    InputSystem* system = System();
    if (!_built || !system) return;
    // Set before the system is told and before ProcessValue runs, because the latter sends
    // performed after started only while the action is enabled.
    _enabled = true;
    _phase = InputActionPhase::Waiting;
    _value = InputValue::Zero(_value.dims);
    ResolveControls(*system);
    system->OnActionsChanged();
    // A stick already held when the action is enabled would otherwise stay unreported until it
    // next moved. The callbacks for it run inside Enable.
    if (_data.type == InputActionType::Value && _data.initialStateCheck) ProcessValue(system->Now());
}

void InputAction::Disable() {
    if (!_enabled) return;
    InputSystem* system = System();
    const double time = system ? system->Now() : 0.0;
    const bool inProgress = _phase == InputActionPhase::Started || _phase == InputActionPhase::Performed;
    // Resetting the slots also drops their timers and the interactions' own progress, so a
    // half-finished press does not carry over into the next Enable.
    for (Binding& binding : _bindings) {
        for (InteractionSlot& slot : binding.slots) ResetSlot(slot);
    }
    _owner = nullptr;
    _enabled = false;
    _value = InputValue::Zero(_value.dims);
    _activeControl = nullptr;
    _activeBinding = -1;
    // The state is cleared before the callback, so a canceled handler reads a zero value and the
    // Disabled phase, and a nested Disable returns at once. _startTime is kept, so the handler can
    // still tell how long the action ran.
    if (inProgress) {
        InputActionContext context{this, InputActionPhase::Canceled, time, _startTime, _value, nullptr, nullptr};
        _phase = InputActionPhase::Canceled;
        _canceled.Invoke(context);
    }
    _phase = InputActionPhase::Waiting;
    if (system) system->OnActionsChanged();
}

InputValue InputAction::Evaluate(Binding& binding, const InputControl*& source) {
    InputValue value;
    if (binding.composite) {
        std::vector<std::pair<std::string, std::vector<const InputControl*>>> parts;
        for (const Part& part : binding.parts) parts.emplace_back(part.name, part.controls);
        value = binding.composite->Evaluate(PartsReader(parts));
        // A composite has no single control behind its value, so its processors get a null control
        // and the action's active control becomes null.
        source = nullptr;
    } else {
        value = MostActuated(binding.controls, _value.dims, source);
    }
    for (auto& processor : binding.processors) value = processor->Process(value, source);
    return value;
}

// A pass-through action reports this binding on every change, zero included, with no comparison
// and no cancel. A value action compares all its bindings, so the index does not matter there. A
// button action feeds only the slots of this binding.
void InputAction::OnBindingChanged(int binding, double time) {
    if (!_enabled || binding < 0 || binding >= BindingCount()) return;
    switch (_data.type) {
        case InputActionType::PassThrough: {
            const InputControl* source = nullptr;
            _value = Evaluate(_bindings[static_cast<size_t>(binding)], source);
            _activeControl = source;
            _activeBinding = binding;
            // The phase stays Performed after the first report, so later reports keep the start
            // time of the first change since the action was enabled.
            if (_phase != InputActionPhase::Performed) _startTime = time;
            Report(InputActionPhase::Performed, time, nullptr);
            break;
        }
        case InputActionType::Value: ProcessValue(time); break;
        case InputActionType::Button: ProcessButton(binding, time); break;
    }
}

void InputAction::ProcessValue(double time) {
    int bestBinding = -1;
    const InputControl* bestSource = nullptr;
    InputValue best = InputValue::Zero(_value.dims);
    float bestMagnitude = 0.0f;
    for (size_t i = 0; i < _bindings.size(); ++i) {
        const InputControl* source = nullptr;
        const InputValue value = Evaluate(_bindings[i], source);
        const float magnitude = value.Magnitude();
        // Strictly greater, with the binding that already leads taking a tie: two controls at the
        // same level must not hand the action back and forth.
        const bool better = magnitude > bestMagnitude ||
                            (magnitude == bestMagnitude && magnitude > 0.0f && static_cast<int>(i) == _activeBinding);
        // With bindings 0 and 1 both at 0.5 and 1 active, 0 leads first and 1 takes the lead back;
        // with 0 active, 1 is refused.
        if (better) {
            best = value;
            bestMagnitude = magnitude;
            bestBinding = static_cast<int>(i);
            bestSource = source;
        }
    }
    // Only an exact 0 counts as rest. A stick that settles at 0.1 keeps the action going unless a
    // processor cuts it: an axis dead zone with its default min of 0.125 turns that 0.1 into 0.
    if (bestMagnitude == 0.0f) {
        if (InProgress()) {
            _value = InputValue::Zero(_value.dims);
            _activeControl = nullptr;
            _activeBinding = -1;
            Report(InputActionPhase::Canceled, time, nullptr);
            if (_enabled) _phase = InputActionPhase::Waiting;
        }
        return;
    }
    // A changed source counts as a change even at an equal value, so listeners learn which control
    // is driving. The same value from the same control is not reported again.
    const bool changed = !(best == _value) || bestSource != _activeControl;
    _value = best;
    _activeControl = bestSource;
    _activeBinding = bestBinding;
    if (_phase == InputActionPhase::Waiting) {
        _startTime = time;
        Report(InputActionPhase::Started, time, nullptr);
        // If the started callback disabled the action, Disable has already sent canceled, and a
        // performed after it would break the sequence.
        if (_enabled) Report(InputActionPhase::Performed, time, nullptr);
    } else if (changed) {
        Report(InputActionPhase::Performed, time, nullptr);
    }
}

void InputAction::ProcessButton(int binding, double time) {
    Binding& b = _bindings[static_cast<size_t>(binding)];
    for (InteractionSlot& slot : b.slots) {
        // A callback raised by an earlier slot may have disabled the action, so this is checked
        // before each slot rather than once.
        if (!_enabled) return;
        Feed(slot, time, false);
    }
}

// Runs one interaction on a freshly evaluated value. This holds for an expired timer too, so the
// interaction sees where the control is now, not where it was when the timer was set. Ownership
// spans the whole action: a slot on one binding holds back the slots of all the others.
void InputAction::Feed(InteractionSlot& slot, double time, bool timerExpired) {
    // While one interaction drives the action the others wait; they start from rest afterwards.
    if (_owner && _owner != &slot) {
        if (slot.phase != InputActionPhase::Waiting) ResetSlot(slot);
        return;
    }
    Binding& binding = _bindings[static_cast<size_t>(slot.binding)];
    InputInteractionContext context;
    context._action = this;
    context._slot = &slot;
    context._time = time;
    context._timerExpired = timerExpired;
    const InputControl* source = nullptr;
    context._value = Evaluate(binding, source);
    context._control = source;
    slot.interaction->Process(context);
}

void InputAction::Report(InputActionPhase phase, double time, const InteractionSlot* slot) {
    // Stored before the callbacks so that handlers see the new phase, and so that a Disable called
    // from a canceled handler finds nothing in progress and sends no second cancel.
    _phase = phase;
    InputActionContext context{this, phase, time, _startTime, _value, _activeControl,
                               slot ? slot->interaction.get() : nullptr};
    if (phase == InputActionPhase::Started) _started.Invoke(context);
    if (phase == InputActionPhase::Performed) _performed.Invoke(context);
    if (phase == InputActionPhase::Canceled) _canceled.Invoke(context);
}

// Leaves _owner alone; callers that end a cycle must release it themselves, or the other slots
// would stay blocked.
void InputAction::ResetSlot(InteractionSlot& slot) {
    slot.phase = InputActionPhase::Waiting;
    slot.timerSet = false;
    slot.interaction->Reset();
}

void InputAction::FinishCycle(InteractionSlot* slot) {
    if (slot) ResetSlot(*slot);
    if (_owner == slot) _owner = nullptr;
    if (_enabled) _phase = InputActionPhase::Waiting;
}

// Gives the pending timer that expires first, or null when none is set or the action is disabled.
// On equal expiry times the slot earlier in binding order comes first.
InteractionSlot* InputAction::EarliestTimer() {
    if (!_enabled) return nullptr;
    InteractionSlot* earliest = nullptr;
    for (Binding& binding : _bindings) {
        for (InteractionSlot& slot : binding.slots) {
            if (slot.timerSet && (!earliest || slot.timerExpiry < earliest->timerExpiry)) earliest = &slot;
        }
    }
    return earliest;
}

void InputAction::FireTimer(InteractionSlot& slot, double time) {
    // Cleared before Feed because the interaction may set a new timeout while it handles this one;
    // clearing afterwards would wipe that out.
    slot.timerSet = false;
    Feed(slot, time, true);
}

// Changes the live objects only, so another Build brings back the definition's values. Because
// each binding has its own copy of an action-level processor, overriding it on an action with
// three bindings counts 3. An index past the last binding matches nothing and gives 0.
int InputAction::ApplyParameterOverride(std::string_view name, double value, int bindingIndex) {
    std::string_view owner;
    std::string_view parameter = name;
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) {
        owner = name.substr(0, colon);
        parameter = name.substr(colon + 1);
    }
    int applied = 0;
    auto apply = [&](InputParameterized& target) {
        if (!owner.empty() && !InputPath::NamesEqual(owner, target.RegisteredName())) return;
        if (target.OverrideParameter(parameter, value)) ++applied;
    };
    for (size_t i = 0; i < _bindings.size(); ++i) {
        if (bindingIndex >= 0 && static_cast<int>(i) != bindingIndex) continue;
        Binding& binding = _bindings[i];
        for (auto& processor : binding.processors) apply(*processor);
        for (InteractionSlot& slot : binding.slots) apply(*slot.interaction);
        if (binding.composite) apply(*binding.composite);
    }
    return applied;
}

// --- the operations an interaction calls ----------------------------------------------------------

InputActionPhase InputInteractionContext::Phase() const { return _slot->phase; }

bool InputInteractionContext::ControlIsActuated(float threshold) const {
    // A negative threshold selects the default press point, while 0 is used as given. A value
    // equal to the threshold counts as actuated.
    return _value.Magnitude() >= (threshold < 0.0f ? InputControl::kDefaultPressPoint : threshold);
}

void InputInteractionContext::Started() {
    InputAction& action = *_action;
    // Only a waiting slot can start, so an interaction may call this on every change without
    // repeating the callback or moving the start time.
    if (!action._enabled || _slot->phase != InputActionPhase::Waiting) return;
    _slot->phase = InputActionPhase::Started;
    action._owner = _slot;
    action._startTime = _time;
    action._value = _value;
    action._activeControl = _control;
    action.Report(InputActionPhase::Started, _time, _slot);
}

void InputInteractionContext::Performed() {
    // Tests the default press point, not a threshold of the interaction's own. A control still
    // held stays performed until the interaction ends it; one already let go finishes the cycle at
    // once.
    if (ControlIsActuated()) {
        PerformedAndStayPerformed();
    } else {
        PerformedAndGoBackToWaiting();
    }
}

void InputInteractionContext::PerformedAndStayPerformed() {
    InputAction& action = *_action;
    if (!action._enabled) return;
    // An interaction may perform without having started. The start time is then the moment of
    // performing, and no started callback is sent.
    if (_slot->phase == InputActionPhase::Waiting) action._startTime = _time;
    _slot->phase = InputActionPhase::Performed;
    action._owner = _slot;
    action._value = _value;
    action._activeControl = _control;
    action.Report(InputActionPhase::Performed, _time, _slot);
}

void InputInteractionContext::PerformedAndGoBackToWaiting() {
    InputAction& action = *_action;
    PerformedAndStayPerformed();
    // After a callback that disabled the action there is nothing left to finish, since Disable has
    // reset every slot. No canceled callback follows performed on this path.
    if (action._enabled) action.FinishCycle(_slot);
}

void InputInteractionContext::Canceled() {
    InputAction& action = *_action;
    if (!action._enabled) return;
    action._owner = _slot;
    action._value = _value;
    action._activeControl = _control;
    action.Report(InputActionPhase::Canceled, _time, _slot);
    // The cycle ends only after the callback, so handlers still see the Canceled phase before the
    // action returns to Waiting.
    if (action._enabled) action.FinishCycle(_slot);
}

// Returns to rest without a callback; an interaction that has reported started and wants listeners
// to hear of the end must use Canceled instead.
void InputInteractionContext::Waiting() {
    InputAction& action = *_action;
    if (!action._enabled) return;
    action.FinishCycle(_slot);
}

void InputInteractionContext::SetTimeout(double seconds) {
    if (!_action->_enabled) return;
    _slot->timerSet = true;
    // Counts from the time of the event being processed, and a second call replaces the first. At
    // time 10.0, 0.4 expires at 10.4, while zero or a negative value expires at 10.0.
    _slot->timerExpiry = _time + (seconds > 0.0 ? seconds : 0.0);
}

}  // namespace engine
