#pragma once

#include "engine/input/InputActionEvent.h"
#include "game/vehicle/TrickType.h"

namespace engine {
class InputAction;
}

namespace Scripts::Vehicle {

class BikeView;
class Preload;
class WheelsStatus;

// The trick flags of the bike. Created by the bike at set-up; subscribes to the wheel status at
// once and to the jump action when the bike starts.
class TricksManager {
public:
    explicit TricksManager(BikeView& bike);
    ~TricksManager();
    TricksManager(const TricksManager&) = delete;
    TricksManager& operator=(const TricksManager&) = delete;

    // Subscribes to the jump action: started sets PRELOAD, performed clears it. A canceled jump is
    // not handled, so PRELOAD stays until the flags are next cleared.
    void Start();
    // Once per physics step, after the wheel status update.
    void Update();

    void RemoveFlag(TrickType flag) { Type &= ~flag; }
    void ToggleTransition() { Type ^= TrickType::TRANSITION; }
    void Reset();
    void UpdateIsChanged();

    bool IsNone() const { return Type == TrickType::NONE; }
    bool IsManual() const { return HasAny(Type, TrickType::MANUAL); }
    bool IsStoppie() const { return HasAny(Type, TrickType::STOPPIE); }
    bool IsTransition() const { return HasAny(Type, TrickType::TRANSITION); }
    bool IsFakie() const { return HasAny(Type, TrickType::FAKIE); }
    bool IsPreload() const { return HasAny(Type, TrickType::PRELOAD); }
    bool IsWhip() const { return HasAny(Type, TrickType::WHIP); }
    bool IsBackflip() const { return HasAny(Type, TrickType::BACKFLIP); }
    bool IsFrontlip() const { return HasAny(Type, TrickType::FRONTFLIP); }
    bool IsLeftSpin() const { return HasAny(Type, TrickType::LEFTSPIN); }
    bool IsRightSpin() const { return HasAny(Type, TrickType::RIGHTSPIN); }
    bool IsChanged() const { return _isChanged; }
    TrickType LastFrameType() const { return _lastFrameType; }

    // Take-off decides the flip and spin from the preloads; every other flag is dropped.
    void OnWheelsStatusChanged();

private:
    TrickType _lastFrameType = TrickType::NONE;

public:
    TrickType Type = TrickType::NONE;

private:
    BikeView& _bike;
    Preload& _flip;
    Preload& _spin;
    WheelsStatus& _wheelsStatus;
    bool _isChanged = false;

    engine::InputAction* _jumpAction = nullptr;
    engine::InputActionEvent::Id _jumpStarted = 0;
    engine::InputActionEvent::Id _jumpPerformed = 0;
};

}  // namespace Scripts::Vehicle
