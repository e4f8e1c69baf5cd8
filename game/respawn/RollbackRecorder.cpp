#include "game/respawn/RollbackRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/scene/Runtime.h"
#include "game/utilities/PhysicsSteps.h"

namespace Scripts::Vehicle::Respawn {

void RollbackRecorder::EnsureHistory() {
    if (_history.empty()) _history.resize(static_cast<size_t>(std::max(1, MaxHistoryLength)));
}

void RollbackRecorder::StartRecording() {
    StopRecording();
    EnsureHistory();
    _recording = StartRoutine(Record());
}

void RollbackRecorder::StopRecording() {
    if (_recording) StopRoutine(_recording);
    _recording = {};
}

// Counted in physics steps, the game time the bike lives on: the snapshots fall on the same steps
// at any frame rate.
engine::Routine RollbackRecorder::Record() {
    const int steps = Utilities::PhysicsSteps(GetRuntime(), RecordInterval);
    while (true) {
        for (int i = 0; i < steps; ++i) co_await engine::NextPhysicsStep{};
        Take();
    }
}

void RollbackRecorder::Take() {
    if (!Bike) return;
    const int slots = static_cast<int>(_history.size());
    _curHistoryLength = std::min(slots, _curHistoryLength + 1);
    _topPos = (_topPos + 1) % slots;
    _history[static_cast<size_t>(_topPos)] = std::make_shared<const RollbackBikeState>(*Bike);
}

std::shared_ptr<const RollbackBikeState> RollbackRecorder::RollbackOfSeconds(float time) {
    if (_curHistoryLength < 1) throw engine::IndexOutOfRangeError(kEmptyHistory);
    const int slots = static_cast<int>(_history.size());
    // To the nearest whole interval, a half going to the even neighbour.
    int n = static_cast<int>(std::nearbyint(time / RecordInterval));
    // Less than one interval back is the newest snapshot (the ring has nothing newer).
    n = std::clamp(n, 1, _curHistoryLength);
    _topPos = (_topPos + slots - n + 1) % slots;
    _curHistoryLength = _curHistoryLength - n + 1;
    return _history[static_cast<size_t>(_topPos)];
}

}  // namespace Scripts::Vehicle::Respawn
