#pragma once

#include "engine/input/InputRecording.h"
#include "engine/input/InputSystem.h"

namespace engine {

// Records every control write that reaches the system, as events of an InputRecording with "t"
// counted from Start.
class InputRecorder {
public:
    ~InputRecorder();
    void Start(InputSystem& system);
    void Start(InputSystem& system, double startTime);
    void Stop();
    const InputRecording& Recording() const { return _recording; }

private:
    InputRecording _recording;
    InputSystem* _system = nullptr;
    InputSystem::ObserverId _observer = 0;
    double _startTime = 0.0;
};

}  // namespace engine
