#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputActionData.h"
#include "engine/input/InputActionEvent.h"
#include "engine/input/InputComposite.h"
#include "engine/input/InputInteraction.h"
#include "engine/input/InputProcessor.h"

namespace engine {

class InputActionMap;
class InputControl;
class InputRegistry;
class InputSystem;

// One interaction instance on one binding, with the phase and timer the system keeps for it.
struct InteractionSlot {
    std::unique_ptr<InputInteraction> interaction;
    int binding = 0;
    InputActionPhase phase = InputActionPhase::Waiting;
    bool timerSet = false;
    double timerExpiry = 0.0;
};

// An action: its bindings, the processors and interactions on them, and the phase machine that
// turns control changes into started / performed / canceled callbacks.
class InputAction {
public:
    InputAction(InputActionMap& map, InputActionData data);
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;
    ~InputAction();

    const std::string& Name() const { return _data.name; }
    const std::string& Id() const { return _data.id; }
    InputActionType Type() const { return _data.type; }
    const InputActionData& Data() const { return _data; }
    InputActionMap& Map() const { return *_map; }
    // "Bike/Steer"
    std::string Path() const;

    // Adds a binding; a part of a composite joins the composite added before it.
    void AddBinding(const InputBindingData& binding);
    // Every binding in definition order, parts included.
    const std::vector<InputBindingData>& Bindings() const { return _bindingData; }

    // Creates the processors, interactions and composites the bindings name. Throws ArgumentError
    // saying what is unknown or malformed; the definition loader adds the file and element.
    void Build(const InputRegistry& registry);

    bool Enabled() const { return _enabled; }
    void Enable();
    void Disable();
    InputActionPhase Phase() const { return _enabled ? _phase : InputActionPhase::Disabled; }
    // Started or performed.
    bool InProgress() const { return _phase == InputActionPhase::Started || _phase == InputActionPhase::Performed; }

    // The value last reported (zero at rest or while disabled).
    InputValue ReadValueRaw() const { return _value; }
    template <class T>
    T ReadValue() const {
        return ReadAs<T>(_value);
    }
    const InputControl* ActiveControl() const { return _activeControl; }

    InputActionEvent& OnStarted() { return _started; }
    InputActionEvent& OnPerformed() { return _performed; }
    InputActionEvent& OnCanceled() { return _canceled; }

    // Sets a parameter of the processors, interactions and composites of every binding (or of the
    // binding at `bindingIndex`, counting a composite and its parts as one). `name` is either
    // "param" (every object that has it) or "Name:param" (only objects registered as Name).
    // Returns how many objects took the value. Throws ArgumentError for a value a parameter cannot
    // take (see InputParameterized::OverrideParameter); objects changed before it keep the value.
    int ApplyParameterOverride(std::string_view name, double value, int bindingIndex = -1);

    // Called by the input system.
    void ResolveControls(const InputSystem& system);
    std::vector<const InputControl*> BoundControls(int binding) const;
    int BindingCount() const { return static_cast<int>(_bindings.size()); }
    void OnBindingChanged(int binding, double time);
    InteractionSlot* EarliestTimer();
    void FireTimer(InteractionSlot& slot, double time);

private:
    friend class InputInteractionContext;
    struct Part {
        std::string name;
        std::string path;
        std::vector<const InputControl*> controls;
    };
    struct Binding {
        int firstData = 0;  // index into _bindingData
        std::string path;
        std::unique_ptr<InputComposite> composite;
        std::vector<Part> parts;
        std::vector<const InputControl*> controls;
        std::vector<std::unique_ptr<InputProcessor>> processors;  // the binding's, then the action's
        std::vector<InteractionSlot> slots;
    };

    InputValue Evaluate(Binding& binding, const InputControl*& source);
    void ProcessButton(int binding, double time);
    void ProcessValue(double time);
    void Feed(InteractionSlot& slot, double time, bool timerExpired);
    void Report(InputActionPhase phase, double time, const InteractionSlot* slot);
    void ResetSlot(InteractionSlot& slot);
    void FinishCycle(InteractionSlot* slot);
    InputSystem* System() const;

    InputActionMap* _map;
    InputActionData _data;
    std::vector<InputBindingData> _bindingData;
    std::vector<Binding> _bindings;
    bool _built = false;
    bool _enabled = false;
    InputActionPhase _phase = InputActionPhase::Waiting;
    InputValue _value;
    const InputControl* _activeControl = nullptr;
    int _activeBinding = -1;
    InteractionSlot* _owner = nullptr;
    double _startTime = 0.0;
    InputActionEvent _started;
    InputActionEvent _performed;
    InputActionEvent _canceled;
};

}  // namespace engine
