/*
 * Feeds a recording into an input system as its clock advances. Start checks every event, resolves
 * each control on a virtual device and registers Feed, which hands over the events that are due.
 * _controls runs parallel to the recording's events, so _next indexes both.
 */
#include "engine/input/InputReplay.h"

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputPath.h"

namespace engine {

InputReplay::InputReplay(InputRecording recording, std::string sourceName)
    : _recording(std::move(recording)), _sourceName(std::move(sourceName)) {}

InputReplay::~InputReplay() { Stop(); }

void InputReplay::Start(InputSystem& system) { Start(system, system.ClockTime()); }

void InputReplay::Start(InputSystem& system, double startTime) {
    // A run already playing ends here, even if the checks below then refuse the new start.
    Stop();
    std::vector<std::pair<std::string, InputDevice*>> devices;
    // Creates a device on first use and reuses it for the same name in another case, so
    // "<gamepad>/a" and "<Gamepad>/b" share one.
    auto deviceFor = [&](const std::string& layout) -> InputDevice* {
        for (auto& [name, device] : devices) {
            if (InputPath::NamesEqual(name, layout)) return device;
        }
        InputDevice* device = &system.AddDevice(layout, Format("{0} (replay)", layout), true);
        devices.emplace_back(layout, device);
        return device;
    };
    // Check everything against a layout's probe before creating anything, so a bad file leaves
    // the system as it was.
    for (size_t i = 0; i < _recording.events.size(); ++i) {
        const RecordedInputEvent& event = _recording.events[i];
        if (event.pointer) {
            if (!_pointerSink) {
                throw DataError(Format("{0}: event {1}: pointer events play through the on-screen controls, which this "
                                       "program does not have",
                                       _sourceName, i));
            }
            continue;
        }
        InputPath path;
        if (!InputPath::Parse(event.control, path)) {
            throw DataError(Format("{0}: event {1}: \"{2}\" is not a control path", _sourceName, i, event.control));
        }
        const DeviceLayout* layout = system.Registry().FindLayout(path.layout);
        if (!layout) {
            throw DataError(Format("{0}: event {1}: unknown control \"{2}\" (no device layout \"{3}\")", _sourceName, i,
                                   event.control, path.layout));
        }
        // The probe is never passed to AddDevice and is gone at the end of the iteration; it only
        // answers whether the layout has the control.
        InputDevice probe(system, 0, *layout, {}, true);
        const InputControl* control = probe.FindControl(path.controls);
        if (!control) {
            throw DataError(Format("{0}: event {1}: unknown control \"{2}\"", _sourceName, i, event.control));
        }
        // Half of an axis takes one number whatever Dims() says. A whole control with two
        // dimensions refuses the plain value 0.5: 2 expected, 1 given.
        const int expected = control->Half() != AxisHalf::Whole ? 1 : control->Dims();
        if (event.value.dims != expected) {
            throw DataError(Format("{0}: event {1}: {2} takes {3} number(s), the value has {4}", _sourceName, i,
                                   event.control, expected, event.value.dims));
        }
    }
    _controls.clear();
    for (const RecordedInputEvent& event : _recording.events) {
        if (event.pointer) {
            // The null entry keeps _controls in step with the events; Feed does not dereference it
            // for a pointer event.
            _controls.push_back(nullptr);
            continue;
        }
        InputPath path;
        InputPath::Parse(event.control, path);
        // The first loop has already proved that this path parses and its control exists, so
        // neither result is checked again. The pointer is borrowed from the device, which must
        // last while Feed uses it.
        _controls.push_back(deviceFor(path.layout)->FindControl(path.controls));
    }
    _system = &system;
    _startTime = startTime;
    _next = 0;
    _feeder = system.AddFeeder([this](double now) { Feed(now); });
}

void InputReplay::Stop() {
    if (_system) _system->RemoveObserver(_feeder);
    _system = nullptr;
}

void InputReplay::Feed(double now) {
    // One call catches up on everything due: with _startTime 10 and events at 0.1, 0.2 and 0.5, a
    // `now` of 10.25 delivers two and leaves _next at 2. Stopping at the first later event relies
    // on "t" never decreasing.
    while (_next < _recording.events.size()) {
        const RecordedInputEvent& event = _recording.events[_next];
        const double time = _startTime + event.t;
        // The tolerance keeps an event stamped exactly on a frame boundary from slipping a frame
        // when the clock sums frame lengths that are not exact in binary.
        if (time > now + 1e-9) break;
        if (event.pointer) {
            _pointerSink(*event.pointer, time);
        } else {
            _system->QueueValue(*_controls[_next], event.value, time);
        }
        ++_next;
    }
}

}  // namespace engine
