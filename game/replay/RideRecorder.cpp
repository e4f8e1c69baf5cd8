/*
 * Ties a RideWriter to a running game: an input observer adds events, a step-end hook flushes
 * them, and Close detaches both before it writes the end. The runtime, the input system and
 * whatever the position callback reads must still be alive when the recorder is destroyed, because
 * the destructor closes the ride.
 */
#include "game/replay/RideRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/LoopSchedule.h"

namespace Scripts::Replay {

RideRecorder::RideRecorder(engine::Runtime& runtime, engine::InputSystem& input, const RideLibrary& library,
                           const RideHeader& header, int64_t firstStep, std::function<engine::Vec3()> position)
    : _runtime(runtime), _input(input), _position(std::move(position)), _firstStep(firstStep) {
    _writer = std::make_unique<RideWriter>(library.NewRideFile(), header);
    // Runs after the new file exists, so this ride counts among those kept.
    library.Rotate();
    _observer = input.AddObserver([this](const engine::InputControl& control, const engine::InputValue& value, double time) {
        if (_closed) return;
        // The file's times never go back, whatever a device stamped.
        _lastTime = std::max(_lastTime, std::max(0.0, time));
        _writer->Add({_lastTime, control.Path(), value, std::nullopt});
    });
    // With steps of 0.02 s this is 50. The minimum of 1 keeps the modulo below from dividing by
    // zero when a step is longer than two seconds.
    const int64_t stepsPerFlush = std::max<int64_t>(1, std::llround(kFlushSeconds / runtime.GetTime().FixedDeltaTimeExact()));
    _flushHook = runtime.Attach(engine::stages::kStepEnd, [this, stepsPerFlush] {
        if ((_runtime.GetTime().StepCount() - _firstStep) % stepsPerFlush == 0) _writer->Flush();
    });
}

RideRecorder::~RideRecorder() { Close(); }

void RideRecorder::KeepAsBest(const RideLibrary& library) { _writer->Moved(library.KeepAsBest(_writer->File())); }

void RideRecorder::Close() {
    if (_closed) return;
    _closed = true;
    _input.RemoveObserver(_observer);
    _flushHook.Remove();
    const engine::Time& time = _runtime.GetTime();
    // 617 steps of 0.02 s after the first step give an end time of 12.34.
    _writer->Close(static_cast<double>(time.StepCount() - _firstStep) * time.FixedDeltaTimeExact(), _position());
}

}  // namespace Scripts::Replay
