/*
 * Subscribes to an input system and turns each observed control write into a recorded event until
 * stopped.
 */
#include "engine/input/InputRecorder.h"

#include <algorithm>

namespace engine {

InputRecorder::~InputRecorder() { Stop(); }

void InputRecorder::Start(InputSystem& system) { Start(system, system.ClockTime()); }

void InputRecorder::Start(InputSystem& system, double startTime) {
    // Ends an earlier subscription while _observer still holds its id.
    Stop();
    _recording = {};
    _system = &system;
    _startTime = startTime;
    _observer = system.AddObserver([this](const InputControl& control, const InputValue& value, double time) {
        // A write stamped before the start, 4.9 against 5.0, is recorded at 0.
        _recording.events.push_back({std::max(0.0, time - _startTime), control.Path(), value, std::nullopt});
    });
}

void InputRecorder::Stop() {
    if (_system) _system->RemoveObserver(_observer);
    _system = nullptr;
}

}  // namespace engine
