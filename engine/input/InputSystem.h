#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input/InputActionAsset.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputRegistry.h"
#include "engine/input/ScreenOrientation.h"
#include "engine/scene/Runtime.h"

namespace engine {

// What the hardware offers, as the backend found it.
struct InputCapabilities {
    bool hasGyroscope = false;
    bool hasGravitySensor = false;
};

// The input-action system: devices and their state, the queue of timestamped device events, the
// registry of layouts, processors, interactions and composites, and the action sets whose
// bindings follow the devices. One per Runtime, kept as a service; Install() hooks it into the
// loop's "Actions" stage (or, on game time, the "StepInput" stage of every step), where the events
// queued since then are delivered in order and interaction timers expire.
//
// Time is "input time" in seconds (double), read from the clock (by default the Runtime's real
// time). Events carry their own timestamps; a timer that expires between two events fires between
// them, at its own expiry time.
class InputSystem : public Service {
public:
    using ObserverId = uint64_t;
    // Called for every write that reaches a control, with the control, its new value and the time.
    using Observer = std::function<void(const InputControl&, const InputValue&, double)>;
    // Called at the start of every Update with the clock's reading; may queue events.
    using Feeder = std::function<void(double now)>;

    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Which of the runtime's clocks input time follows. Real time suits live devices, whose
    // events are stamped as they happen; game time suits scripted rides, whose "t" counts the
    // scene's own seconds.
    enum class Clock { RealTime, GameTime };

    // Adds a system to the runtime as a service and delivers its events in the "Actions" stage
    // (real time) or at the start of every physics step, in the "StepInput" stage (game time).
    static InputSystem& Install(Runtime& runtime, Clock clock = Clock::RealTime);

    InputRegistry& Registry() { return _registry; }
    const InputRegistry& Registry() const { return _registry; }

    // --- time --------------------------------------------------------------------------------------
    void SetClock(std::function<double()> clock) { _clock = std::move(clock); }
    double ClockTime() const { return _clock ? _clock() : _now; }
    // While set, on-screen controls stamp what they send with this time instead of the clock's
    // (the UI sets it to a pointer event's own time while the event is handled).
    void SetSendTimeOverride(std::optional<double> time) { _sendTime = time; }
    std::optional<double> SendTimeOverride() const { return _sendTime; }
    double SendTime() const { return _sendTime ? *_sendTime : ClockTime(); }
    // Time of the last event or timer delivered.
    double Now() const { return _now; }
    // Delivers queued events (feeders first), then fires timers up to `now`.
    void Update(double now);
    // While set, every queued event is delivered at the time of the update that delivers it,
    // whatever time it was queued with: live devices then reach the game on the same clock, and
    // at the same times, as a recording of them played back.
    void SetStampOnDelivery(bool stamp) { _stampOnDelivery = stamp; }

    // --- devices -----------------------------------------------------------------------------------
    // Throws ArgumentError for a layout that is not registered.
    InputDevice& AddDevice(std::string_view layout, std::string name = {}, bool isVirtual = false);
    // The layout matched by description; null when no layout matches.
    InputDevice* AddDevice(const DeviceDescription& description, std::string name = {});
    void RemoveDevice(InputDevice& device);
    const std::vector<std::unique_ptr<InputDevice>>& Devices() const { return _devices; }
    InputDevice* FindDevice(int id) const;
    // The most recently added device of the layout; null when there is none.
    InputDevice* CurrentDevice(std::string_view layout) const;
    // The virtual device on-screen controls write to for this layout, created on first use.
    // Throws ArgumentError for a layout that is not registered.
    InputDevice& VirtualDevice(std::string_view layout);
    // A disabled device stops taking events and reads as at rest; its controls' bindings see the
    // change to rest at once.
    void EnableDevice(InputDevice& device);
    void DisableDevice(InputDevice& device);

    // Every control the path names, on every device of its layout.
    std::vector<const InputControl*> FindControls(std::string_view path) const;
    // The control on the current device of the path's layout; null when none.
    InputControl* FindControl(std::string_view path) const;

    // --- events ------------------------------------------------------------------------------------
    // Writes `value` into the control at `time`. False (with a warning) when the value's size does
    // not fit the control.
    bool QueueValue(const InputControl& control, const InputValue& value, double time);
    // The same for the control on the current device of the path's layout; false when none.
    bool QueueValue(std::string_view path, const InputValue& value, double time);
    // Replaces the device's state block; `format` must be the layout's format code.
    bool QueueState(InputDevice& device, uint32_t format, const void* data, size_t size, double time);
    size_t QueuedEventCount() const { return _queue.size(); }

    ObserverId AddObserver(Observer observer);
    ObserverId AddFeeder(Feeder feeder);
    void RemoveObserver(ObserverId id);

    // --- actions -----------------------------------------------------------------------------------
    // The game's global action set (the definition "Inputs"); null until one is set.
    void SetActions(std::unique_ptr<InputActionAsset> actions);
    InputActionAsset* Actions() const { return _actions.get(); }
    // "Map/Action" in the global set; null, without an error, when there is no such action.
    InputAction* FindAction(std::string_view path) const;

    // --- platform facts ----------------------------------------------------------------------------
    const InputCapabilities& Capabilities() const { return _capabilities; }
    void SetCapabilities(const InputCapabilities& capabilities) { _capabilities = capabilities; }
    ScreenOrientation Orientation() const { return _orientation; }
    void SetOrientation(ScreenOrientation orientation) { _orientation = orientation; }

    // Called by actions and assets.
    void OnActionsChanged() { _listenersDirty = true; }
    void AttachAsset(InputActionAsset& asset);
    void DetachAsset(InputActionAsset& asset);

private:
    struct QueuedEvent {
        double time = 0.0;
        int device = 0;
        const InputControl* control = nullptr;  // null for a state event
        InputValue value;
        uint32_t format = 0;
        std::vector<uint8_t> bytes;
    };
    struct Listener {
        const InputControl* control;
        InputValue last;
        std::vector<std::pair<InputAction*, int>> targets;
    };

    void Deliver(QueuedEvent& event);
    void WriteControl(InputDevice& device, const InputControl& control, const InputValue& value);
    void DetectChanges(InputDevice& device, double time);
    void FireTimers(double until);
    void RebuildListeners();
    void ResolveAll();
    void Notify(const InputControl& control, const InputValue& value, double time);

    InputRegistry _registry;
    std::vector<std::unique_ptr<InputDevice>> _devices;
    std::vector<QueuedEvent> _queue;
    std::vector<InputActionAsset*> _assets;
    std::unique_ptr<InputActionAsset> _actions;
    std::unordered_map<int, std::vector<Listener>> _listeners;
    bool _listenersDirty = true;
    std::function<double()> _clock;
    double _now = 0.0;
    int _nextDeviceId = 1;
    std::vector<std::pair<ObserverId, Observer>> _observers;
    std::vector<std::pair<ObserverId, Feeder>> _feeders;
    ObserverId _nextObserverId = 1;
    InputCapabilities _capabilities;
    ScreenOrientation _orientation = ScreenOrientation::LandscapeRight;
    bool _updating = false;
    bool _stampOnDelivery = false;
    std::optional<double> _sendTime;
};

}  // namespace engine
