/*
 * Queues timestamped device events and delivers them in queue order, turning changes in control
 * state into calls on the input actions bound to those controls. Queue calls only append; Update
 * runs the feeders, then hands each event to Deliver, which writes the device's state block, tells
 * observers and lets DetectChanges find the affected bindings. Timers due before an event fire
 * ahead of it, and _now never runs backwards. A dirty flag delays rebuilding the listener table,
 * which must be current before any state is written, since change detection compares against the
 * values it holds.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/input/InputPath.h"

namespace engine {

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() {
    // The system's own action set is destroyed here, while the asset list and the other members
    // still exist, rather than during member destruction after this body.
    _actions.reset();
    // Assets that outlive the system must not call back into it.
    for (InputActionAsset* asset : _assets) asset->_system = nullptr;
}

InputSystem& InputSystem::Install(Runtime& runtime, Clock clock) {
    // The runtime owns the system from here on; the clock and stage callbacks below hold only a
    // plain pointer and reference.
    InputSystem& system = runtime.AddService(std::make_unique<InputSystem>());
    Runtime* owner = &runtime;
    if (clock == Clock::GameTime) {
        system.SetClock([owner] { return owner->GetTime().GameTime(); });
    } else {
        system.SetClock([owner] { return owner->GetTime().RealTime(); });
    }
    if (clock == Clock::GameTime) {
        // Game-time input is delivered step by step: each physics step sees exactly the events
        // stamped up to its own time, so a scripted ride plays the same at any frame rate.
        runtime.Attach(stages::kStepInput, [&system] { system.Update(system.ClockTime()); });
    } else {
        runtime.Attach(stages::kActions, [&system] { system.Update(system.ClockTime()); });
    }
    return system;
}

void InputSystem::Update(double now) {
    // A callback that calls Update while one is running gets no nested delivery; whatever it
    // queued is picked up by the outer loop.
    if (_updating) return;
    _updating = true;
    // The feeders run from a copy, so one that adds or removes a feeder does not disturb this
    // walk; the change counts from the next update.
    const auto feeders = _feeders;
    for (const auto& [id, feeder] : feeders) feeder(now);
    // Events queued by callbacks while delivering are delivered in the same update, after the
    // ones already waiting.
    for (size_t i = 0; i < _queue.size(); ++i) {
        // The event is moved out because a callback may queue more, and growing the vector would
        // leave a reference into it dangling. The index loop reads the size afresh for the same
        // reason.
        QueuedEvent event = std::move(_queue[i]);
        // Late events are pulled up to the present: with _now at 2.0, an event stamped 1.5 is
        // delivered at 2.0, while one stamped 2.3 keeps its time. With delivery stamping on, the
        // update's own time replaces the stamp first.
        const double time = std::max(_stampOnDelivery ? now : event.time, _now);
        // Timers due at or before the event fire first, so a timer expiring at 2.1 is handled
        // before an event at 2.3 can change the control it depends on.
        FireTimers(time);
        _now = time;
        event.time = time;
        Deliver(event);
    }
    _queue.clear();
    // With the queue drained, timers that expire between the last event and this update still fire
    // now.
    FireTimers(now);
    _now = std::max(_now, now);
    _updating = false;
}

// Fires due timers one at a time in order of expiry, searching all assets again after each,
// because a fired timer can re-arm itself or change other actions. An expiry equal to the limit
// counts as due, and on a tie the first one found wins. If the cap is reached, the remaining
// timers wait for the next call.
void InputSystem::FireTimers(double until) {
    // A timer re-armed with no delay would fire forever at the same instant; a cap keeps a faulty
    // interaction from hanging the frame.
    for (int guard = 0; guard < 1000; ++guard) {
        InputAction* earliestAction = nullptr;
        InteractionSlot* earliest = nullptr;
        // Every frame: the actions are walked where they stand, not gathered into a list first.
        for (InputActionAsset* asset : _assets) {
            for (const auto& map : asset->Maps()) {
                for (const auto& owned : map->Actions()) {
                    InputAction* action = owned.get();
                    InteractionSlot* slot = action->EarliestTimer();
                    if (slot && slot->timerExpiry <= until && (!earliest || slot->timerExpiry < earliest->timerExpiry)) {
                        earliest = slot;
                        earliestAction = action;
                    }
                }
            }
        }
        if (!earliest) return;
        // An overdue timer does not turn _now back, yet the action is still given the timer's own
        // expiry time.
        _now = std::max(_now, earliest->timerExpiry);
        earliestAction->FireTimer(*earliest, earliest->timerExpiry);
    }
}

// --- devices ---------------------------------------------------------------------------------------

InputDevice& InputSystem::AddDevice(std::string_view layout, std::string name, bool isVirtual) {
    const DeviceLayout* found = _registry.FindLayout(layout);
    if (!found) throw ArgumentError(Format("No input device layout is registered as \"{0}\"", layout));
    if (name.empty()) name = found->name;
    _devices.push_back(std::make_unique<InputDevice>(*this, _nextDeviceId++, *found, std::move(name), isVirtual));
    InputDevice& device = *_devices.back();
    ResolveAll();
    return device;
}

InputDevice* InputSystem::AddDevice(const DeviceDescription& description, std::string name) {
    const DeviceLayout* layout = _registry.MatchLayout(description);
    if (!layout) return nullptr;
    // The name falls back in two steps: the description's product here, then the layout's name in
    // the other overload if the product is empty too.
    return &AddDevice(layout->name, name.empty() ? description.product : std::move(name));
}

// Takes a device out in a fixed order. Its queued events go first, as they point at its controls;
// then it is disabled while it still exists, so bindings see its held controls return to rest. Its
// listeners are dropped before the object is destroyed, and finally the enabled actions are
// resolved against the devices that remain.
void InputSystem::RemoveDevice(InputDevice& device) {
    const int id = device.Id();
    std::erase_if(_queue, [id](const QueuedEvent& event) { return event.device == id; });
    if (device.Enabled()) DisableDevice(device);
    _listeners.erase(id);
    auto it = std::find_if(_devices.begin(), _devices.end(), [&](const auto& d) { return d.get() == &device; });
    if (it != _devices.end()) _devices.erase(it);
    ResolveAll();
}

InputDevice* InputSystem::FindDevice(int id) const {
    for (const auto& device : _devices) {
        if (device->Id() == id) return device.get();
    }
    return nullptr;
}

InputDevice* InputSystem::CurrentDevice(std::string_view layout) const {
    // Devices are appended as they are added, so walking backwards finds the newest match first.
    for (auto it = _devices.rbegin(); it != _devices.rend(); ++it) {
        if (InputPath::NamesEqual((*it)->LayoutName(), layout)) return it->get();
    }
    return nullptr;
}

// Reuses the first virtual device of the layout, so all on-screen controls for that layout share
// one state block. Hardware devices are passed over even when their layout matches.
InputDevice& InputSystem::VirtualDevice(std::string_view layout) {
    for (const auto& device : _devices) {
        if (device->IsVirtual() && InputPath::NamesEqual(device->LayoutName(), layout)) return *device;
    }
    return AddDevice(layout, Format("{0} (on-screen)", layout), true);
}

void InputSystem::EnableDevice(InputDevice& device) {
    if (device.Enabled()) return;
    // Rebuilding before the state is cleared records the old values in any new listener; done
    // afterwards, the listener would start at zero and the change would go unnoticed.
    RebuildListeners();
    std::fill(device._state.begin(), device._state.end(), 0);
    device._enabled = true;
    DetectChanges(device, _now);
}

void InputSystem::DisableDevice(InputDevice& device) {
    if (!device.Enabled()) return;
    RebuildListeners();
    // The flag drops before the callbacks run, so they already find the device disabled. Deliver
    // discards events still queued for it unless it is enabled again first.
    device._enabled = false;
    std::fill(device._state.begin(), device._state.end(), 0);
    DetectChanges(device, _now);
}

// Gives at most one control per matching device, in the order the devices were added; a malformed
// path gives an empty list.
std::vector<const InputControl*> InputSystem::FindControls(std::string_view path) const {
    std::vector<const InputControl*> found;
    InputPath parsed;
    if (!InputPath::Parse(path, parsed)) return found;
    for (const auto& device : _devices) {
        if (!InputPath::NamesEqual(device->LayoutName(), parsed.layout)) continue;
        if (const InputControl* control = device->FindControl(parsed.controls)) found.push_back(control);
    }
    return found;
}

InputControl* InputSystem::FindControl(std::string_view path) const {
    InputPath parsed;
    if (!InputPath::Parse(path, parsed)) return nullptr;
    InputDevice* device = CurrentDevice(parsed.layout);
    return device ? device->FindControl(parsed.controls) : nullptr;
}

// --- events ----------------------------------------------------------------------------------------

bool InputSystem::QueueValue(const InputControl& control, const InputValue& value, double time) {
    // A half axis takes a single number whatever it belongs to, so "dpad/up" accepts a scalar,
    // while the whole "dpad" needs two components.
    const bool fits = control.Half() != AxisHalf::Whole ? value.dims == 1 : value.dims == control.Dims();
    if (!fits) {
        Log::Warning(Format("A value of {0} component(s) cannot be written to {1}, which has {2}", value.dims,
                            control.Path(), control.Dims()));
        return false;
    }
    QueuedEvent event;
    event.time = time;
    event.device = control.Device().Id();
    event.control = &control;
    event.value = value;
    _queue.push_back(std::move(event));
    return true;
}

bool InputSystem::QueueValue(std::string_view path, const InputValue& value, double time) {
    InputControl* control = FindControl(path);
    return control && QueueValue(*control, value, time);
}

bool InputSystem::QueueState(InputDevice& device, uint32_t format, const void* data, size_t size, double time) {
    if (format != device.StateFormat()) {
        Log::Warning(Format("A state event for {0} carries the wrong format code", device.Name()));
        return false;
    }
    QueuedEvent event;
    event.time = time;
    event.device = device.Id();
    event.format = format;
    // The bytes are copied, so the caller may reuse its buffer as soon as this returns.
    event.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    _queue.push_back(std::move(event));
    return true;
}

void InputSystem::Deliver(QueuedEvent& event) {
    InputDevice* device = FindDevice(event.device);
    if (!device || !device->Enabled()) return;
    // New listeners must take their starting values before the write below, or this very event
    // would look like no change to them.
    RebuildListeners();
    device->_lastUpdateTime = event.time;
    if (event.control) {
        WriteControl(*device, *event.control, event.value);
        // Observers hear of a direct write even when the value is the same as before, and for a
        // half axis they get the value as queued, not the signed one stored.
        Notify(*event.control, event.value, event.time);
    } else {
        // A state block may touch many controls at once, so each top-level control is read before
        // and after the copy, and observers hear only of those that differ.
        std::vector<InputValue> before;
        for (const InputControl* control : device->TopLevelControls()) before.push_back(control->ReadValue());
        // Only the shorter of the two lengths is copied: a short block leaves the rest of the
        // state as it was, and surplus bytes are ignored.
        std::memcpy(device->_state.data(), event.bytes.data(), std::min(event.bytes.size(), device->_state.size()));
        for (size_t i = 0; i < before.size(); ++i) {
            const InputControl& control = *device->TopLevelControls()[i];
            const InputValue after = control.ReadValue();
            if (!(after == before[i])) Notify(control, after, event.time);
        }
    }
    DetectChanges(*device, event.time);
}

void InputSystem::WriteControl(InputDevice& device, const InputControl& control, const InputValue& value) {
    // Writing a half axis ("dpad/up") sets the whole axis it is half of.
    if (control.Half() == AxisHalf::Positive) {
        // Writing 1 to the positive half stores 1 and to the negative half stores -1; a negative
        // input counts as 0 in both.
        device.WriteFloat(control.ByteOffset(), std::max(value.AsFloat(), 0.0f));
        return;
    }
    if (control.Half() == AxisHalf::Negative) {
        device.WriteFloat(control.ByteOffset(), -std::max(value.AsFloat(), 0.0f));
        return;
    }
    for (int i = 0; i < control.Dims(); ++i) {
        // Components lie side by side as four-byte floats, so the second one of a stick is 4 bytes
        // past its offset.
        device.WriteFloat(control.ByteOffset() + 4u * static_cast<uint32_t>(i), value.v[i]);
    }
}

void InputSystem::Notify(const InputControl& control, const InputValue& value, double time) {
    // The copy lets an observer add or remove observers while being called; one removed meanwhile
    // is still called in this round.
    const auto observers = _observers;
    for (const auto& [id, observer] : observers) observer(control, value, time);
}

// Works in two passes: the first updates every listener's last value and collects the bindings
// affected, the second calls the actions. A binding fed by several changed controls, such as two
// keys in one state event, is therefore called once, after all the listeners are up to date.
void InputSystem::DetectChanges(InputDevice& device, double time) {
    auto it = _listeners.find(device.Id());
    if (it == _listeners.end()) return;
    std::vector<std::pair<InputAction*, int>> targets;
    for (Listener& listener : it->second) {
        const InputValue value = listener.control->ReadValue();
        if (value == listener.last) continue;
        listener.last = value;
        for (const auto& target : listener.targets) {
            if (std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
        }
    }
    // The callbacks may enable or disable actions, which only marks the listeners for a rebuild;
    // the list walked here is a copy.
    for (const auto& [action, binding] : targets) action->OnBindingChanged(binding, time);
}

// Observers and feeders draw ids from one counter, which lets RemoveObserver search both lists
// without an id ever matching the wrong kind.
InputSystem::ObserverId InputSystem::AddObserver(Observer observer) {
    _observers.emplace_back(_nextObserverId, std::move(observer));
    return _nextObserverId++;
}

InputSystem::ObserverId InputSystem::AddFeeder(Feeder feeder) {
    _feeders.emplace_back(_nextObserverId, std::move(feeder));
    return _nextObserverId++;
}

void InputSystem::RemoveObserver(ObserverId id) {
    std::erase_if(_observers, [id](const auto& entry) { return entry.first == id; });
    std::erase_if(_feeders, [id](const auto& entry) { return entry.first == id; });
}

// --- actions ---------------------------------------------------------------------------------------

void InputSystem::SetActions(std::unique_ptr<InputActionAsset> actions) {
    // The old set is disabled while it is still alive. Listeners may go on pointing at its actions
    // until the rebuild, which each caller of DetectChanges runs first.
    if (_actions) _actions->Disable();
    _actions = std::move(actions);
    _listenersDirty = true;
}

InputAction* InputSystem::FindAction(std::string_view path) const {
    return _actions ? _actions->FindAction(path) : nullptr;
}

void InputSystem::AttachAsset(InputActionAsset& asset) { _assets.push_back(&asset); }

void InputSystem::DetachAsset(InputActionAsset& asset) {
    std::erase(_assets, &asset);
    _listenersDirty = true;
}

void InputSystem::ResolveAll() {
    for (InputActionAsset* asset : _assets) {
        for (InputAction* action : asset->AllActions()) {
            // Disabled actions are skipped, and RebuildListeners ignores them as well.
            if (action->Enabled()) action->ResolveControls(*this);
        }
    }
    _listenersDirty = true;
}

// Builds the table of watched controls, grouped by device id, from the enabled actions. Each
// control gets one listener however many bindings use it: two actions on the same key share a
// listener with two targets. The flag is cleared up front, so repeated calls cost nothing until
// actions or devices change.
void InputSystem::RebuildListeners() {
    if (!_listenersDirty) return;
    _listenersDirty = false;
    std::unordered_map<int, std::vector<Listener>> rebuilt;
    for (InputActionAsset* asset : _assets) {
        for (InputAction* action : asset->AllActions()) {
            if (!action->Enabled()) continue;
            for (int b = 0; b < action->BindingCount(); ++b) {
                for (const InputControl* control : action->BoundControls(b)) {
                    std::vector<Listener>& list = rebuilt[control->Device().Id()];
                    auto it = std::find_if(list.begin(), list.end(),
                                           [control](const Listener& l) { return l.control == control; });
                    if (it == list.end()) {
                        list.push_back({control, control->ReadValue(), {}});
                        // Appending may move the list's storage, so the iterator is taken again.
                        it = list.end() - 1;
                    }
                    it->targets.emplace_back(action, b);
                }
            }
        }
    }
    // A control that was already watched keeps the value it was last seen with, so a change
    // written just before a rebuild is still noticed.
    for (auto& [device, list] : rebuilt) {
        auto old = _listeners.find(device);
        if (old == _listeners.end()) continue;
        for (Listener& listener : list) {
            for (const Listener& previous : old->second) {
                if (previous.control == listener.control) listener.last = previous.last;
            }
        }
    }
    _listeners = std::move(rebuilt);
}

}  // namespace engine
