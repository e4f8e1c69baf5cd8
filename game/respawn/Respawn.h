#pragma once

#include <functional>
#include <memory>

#include "engine/input/InputActionEvent.h"
#include "engine/scene/Component.h"
#include "game/respawn/RespawnBikeState.h"
#include "game/utilities/CallbackList.h"

namespace engine {
class InputAction;
}
namespace Scripts::Input {
class PositionInputProvider;
}
namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Vehicle::Respawn {

class RiderRecovery;
class RollbackRecorder;

// Puts the bike (and the rider on it) back into a recorded state behind a fade to black: to the
// pose the bike had when the scene was made, to the player's marker (kept in the preference store
// across restarts), to the rollback's snapshot of about five seconds ago, or to any snapshot (the
// crash manager's, where the body came to rest). While a respawn runs every player input is off;
// the world keeps moving during the fade-out and stands still during the fade-in.
//
// On the UI root (tagged "Canvas"), next to RollbackRecorder and PositionInputProvider.
class Respawn : public engine::Component {
public:
    static constexpr const char* kMarkerPositionKey = "MarkerRespawnPosition";
    static constexpr const char* kMarkerRotationKey = "MarkerRespawnRotation";

    float FadeDuration = 0.5f;  // seconds, each of the fade-out and the fade-in

    void StartRespawnToDefault();
    void StartRespawnToMarker();
    // Starts the sequence unless one runs; a request during a sequence is dropped, not queued.
    void StartRespawnToState(std::shared_ptr<const RespawnBikeState> state);
    void StartRespawnToState(const RespawnBikeState& state);
    // The marker becomes the bike's pose now (no velocities) and is stored.
    void SetMarker();
    // Asks the recorder for the snapshot of five seconds ago and respawns to it; nothing when the
    // history is empty.
    void StartRollback();
    // The immediate placement, without fades.
    void RespawnBike(const RespawnBikeState& state);

    using Callback = std::function<void()>;
    Utilities::CallbackToken RegisterOnRespawnStart(Callback callback);
    void UnregisterOnRespawnStart(Utilities::CallbackToken id);
    Utilities::CallbackToken RegisterOnRespawnComplete(Callback callback);
    void UnregisterOnRespawnComplete(Utilities::CallbackToken id);

    bool Respawning() const { return _respawning; }
    RollbackRecorder* GetRollbackRecorder() const { return _rollbackRecorder; }
    const RespawnBikeState& DefaultState() const { return *_defaultState; }
    const RespawnBikeState& MarkerState() const { return *_markerState; }
    // How many sequences have completed (the first placement is not one).
    int RespawnCount() const { return _respawnCount; }

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine Sequence(std::shared_ptr<const RespawnBikeState> state);
    void BeforeRespawn();
    void AfterRespawn();
    void SetInputEnabled(bool enabled);
    int FadeSteps() const;
    // The placement; the rider is put back together only when asked.
    void Place(const RespawnBikeState& state, bool restoreRider);

    Bike* _bike = nullptr;
    RiderRecovery* _crashScript = nullptr;
    RollbackRecorder* _rollbackRecorder = nullptr;
    Input::PositionInputProvider* _positionInput = nullptr;
    std::shared_ptr<const RespawnBikeState> _defaultState;
    std::shared_ptr<const RespawnBikeState> _markerState;
    bool _respawning = false;
    int _respawnCount = 0;
    Utilities::CallbackList<> _onRespawnStart;
    Utilities::CallbackList<> _onRespawnCompleted;
    engine::RoutineHandle _sequence;

    struct Subscription {
        engine::InputAction* action = nullptr;
        engine::InputActionEvent::Id id = 0;
    };
    Subscription _subscriptions[4];
};

}  // namespace Scripts::Vehicle::Respawn
