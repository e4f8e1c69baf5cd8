#pragma once

#include "engine/input/InputAction.h"
#include "engine/scene/Component.h"
#include "game/input/Processors/AxisSensitivityProcessor.h"
#include "game/input/Processors/StickSensitivityProcessor.h"

namespace Scripts::Input {

// The one place the bike, the rider and the bike's sounds read the player's riding input from.
// Turns the "Bike" actions into steer, pedal, whip and pitch (each -1..1) and the rear-wheel-lock
// flag, and hands out the jump and ground-trick actions so their readers follow the phases.
// Steer, whip and pitch are slew-limited after every physics step (the bike's next step reads
// them, so they advance with the simulation, never with the frame rate); pedal is not.
//
// Lives on the bike's root object next to `Bike`, which finds it there. Without an input system
// or a definition the actions stay null and every value stays at rest.
class BikeInputProvider : public engine::CopyableComponent<BikeInputProvider> {
public:
    engine::InputAction* RearWheelLockInputAction = nullptr;  // "Bike/Wheel lock"
    engine::InputAction* JumpAction = nullptr;                // "Bike/Jump"
    engine::InputAction* GroundTrick = nullptr;               // "Bike/Ground tricks"
    bool IsWheelLocked = false;  // from wheel lock performed until its cancel
    Processors::StickSensitivityProcessor BalanceSensitivity;  // limiter of the air-control vector
    Processors::AxisSensitivityProcessor SteerSensitivity;     // limiter of the steer value

    float Steer() const { return SteerSensitivity.Current(); }  // negative = left
    float Pedal() const { return _pedal; }                     // positive = pedal, negative = brake
    float Whip() const { return BalanceSensitivity.Current().x; }
    float Pitch() const { return BalanceSensitivity.Current().y; }

    BikeInputProvider() = default;
    BikeInputProvider(const BikeInputProvider& other);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnAfterPhysicsStep() override;
    uint8_t LoopHooks() const override { return kAfterPhysicsStepHook; }
    void OnDestroy() override;

private:
    void Unsubscribe();

    engine::InputAction* _steerInputAction = nullptr;    // "Bike/Steer"
    engine::InputAction* _balanceInputAction = nullptr;  // "Bike/Air control"
    engine::InputAction* _pedalInputAction = nullptr;    // "Bike/Pedal"
    float _pedal = 0.0f;
    engine::InputActionEvent::Id _steerPerformed = 0;
    engine::InputActionEvent::Id _balancePerformed = 0;
    engine::InputActionEvent::Id _pedalPerformed = 0;
    engine::InputActionEvent::Id _lockPerformed = 0;
    engine::InputActionEvent::Id _lockCanceled = 0;
};

}  // namespace Scripts::Input
