#pragma once

#include <functional>
#include <vector>

#include "engine/input/InputRecording.h"
#include "engine/input/InputSystem.h"

namespace engine {

// Plays a recording into an input system as if the devices had produced it: each event is queued,
// with its own time, in the first update whose clock has reached it, so actions, interactions and
// timers see exactly what live input would give them.
class InputReplay {
public:
    // Where pointer events go: the UI's event path, called at each event's own time.
    using PointerSink = std::function<void(const RecordedPointerEvent& event, double time)>;

    explicit InputReplay(InputRecording recording, std::string sourceName = "recording");
    // Set before Start; a recording with pointer events cannot start without one.
    void SetPointerSink(PointerSink sink) { _pointerSink = std::move(sink); }
    ~InputReplay();
    InputReplay(const InputReplay&) = delete;
    InputReplay& operator=(const InputReplay&) = delete;

    // Creates the devices the recording names (one virtual device per layout) and starts playing,
    // with "t" = 0 at `startTime` (the system's clock reading when not given). Throws DataError
    // naming the event's index for a control that no registered layout has, or for a value whose
    // size does not fit its control.
    void Start(InputSystem& system);
    void Start(InputSystem& system, double startTime);
    void Stop();
    bool Finished() const { return _next >= _recording.events.size(); }
    const InputRecording& Recording() const { return _recording; }

private:
    void Feed(double now);

    InputRecording _recording;
    PointerSink _pointerSink;
    std::string _sourceName;
    std::vector<const InputControl*> _controls;
    InputSystem* _system = nullptr;
    InputSystem::ObserverId _feeder = 0;
    double _startTime = 0.0;
    size_t _next = 0;
};

}  // namespace engine
