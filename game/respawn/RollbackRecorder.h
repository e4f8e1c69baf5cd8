#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "game/respawn/RespawnBikeState.h"

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Vehicle::Respawn {

// A short history of the bike for rewinding: while recording, a snapshot every RecordInterval
// seconds of game time into a ring of MaxHistoryLength slots (30 × 5 s: the last 150 s of riding).
// The respawn component stops and restarts the recording around every respawn, and the crash
// manager stops it at a crash, so no snapshot of a crash is ever taken.
class RollbackRecorder : public engine::Component {
public:
    static constexpr const char* kEmptyHistory = "Rollback history is empty!";

    Vehicle::Bike* Bike = nullptr;
    int MaxHistoryLength = 30;
    float RecordInterval = 5.0f;  // seconds of game time

    void StartRecording();
    void StopRecording();
    bool IsRecording() const { return IsRoutineRunning(_recording); }

    // The snapshot about `time` seconds back, dropping the newer ones; the returned one stays as
    // the newest. Throws engine::IndexOutOfRangeError (kEmptyHistory) when there is none. A
    // request of less than half an interval counts as one interval: the newest snapshot.
    std::shared_ptr<const RollbackBikeState> RollbackOfSeconds(float time);

    int HistoryLength() const { return _curHistoryLength; }

    uint8_t LoopHooks() const override { return 0; }

private:
    void EnsureHistory();
    engine::Routine Record();
    void Take();

    std::vector<std::shared_ptr<const RollbackBikeState>> _history;
    int _topPos = 0;
    int _curHistoryLength = 0;
    engine::RoutineHandle _recording;
};

}  // namespace Scripts::Vehicle::Respawn
