#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "game/replay/RideFile.h"
#include "game/replay/RideLibrary.h"

namespace Scripts::Replay {

// Records a ride as it is played: every control write that reaches the input system, stamped
// with the ride's clock (which, for live devices, is the time of the physics step that first
// sees it), into a new file of the library. What was recorded reaches the disk every second of
// riding; the file is closed with where the bike ended when the recorder goes.
class RideRecorder {
public:
    static constexpr double kFlushSeconds = 1.0;

    // The ride began after the runtime's step `firstStep`; `position` tells where the bike is, for
    // the end of the file. Throws engine::DataError when the file cannot be created.
    RideRecorder(engine::Runtime& runtime, engine::InputSystem& input, const RideLibrary& library, const RideHeader& header,
                 int64_t firstStep, std::function<engine::Vec3()> position);
    ~RideRecorder();
    RideRecorder(const RideRecorder&) = delete;
    RideRecorder& operator=(const RideRecorder&) = delete;

    // Ends the ride now; later input is not recorded.
    void Close();
    // Where the ride is being written (it moves when kept as a personal best).
    const std::filesystem::path& File() const { return _writer->File(); }
    // Keeps this ride for good (a personal best was ridden in it); it goes on being recorded.
    void KeepAsBest(const RideLibrary& library);

private:
    engine::Runtime& _runtime;
    engine::InputSystem& _input;
    std::function<engine::Vec3()> _position;
    std::unique_ptr<RideWriter> _writer;
    engine::InputSystem::ObserverId _observer = 0;
    engine::LoopHookHandle _flushHook;
    int64_t _firstStep = 0;
    double _lastTime = 0.0;
    bool _closed = false;
};

}  // namespace Scripts::Replay
