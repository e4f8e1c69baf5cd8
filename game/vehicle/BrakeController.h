#pragma once

namespace engine {
class SimWheel;
}

namespace Scripts::Vehicle {

// Brake torque of one wheel, eased off like an anti-lock brake and smoothed over physics steps.
class BrakeController {
public:
    BrakeController(engine::SimWheel& thisWheel, engine::SimWheel& otherWheel, float maxTorque);

    // Torque (N·m) for a brake input 0..1. Closes a tenth of the gap to the target per call.
    float GetBrakeToruqe(float input);

    // The target before smoothing, from the wheel's normalised slips (0..1) and the two loads (N).
    static float TargetTorque(float maxTorque, float input, float normalizedLongitudinalSlip,
                              float normalizedLateralSlip, float thisLoad, float otherLoad);

    float BrakeTorque() const { return _brakeTorque; }
    // Puts the smoothed torque back to a recorded value (a rollback).
    void SetBrakeTorque(float torque) { _brakeTorque = torque; }

private:
    engine::SimWheel& _thisWheel;
    engine::SimWheel& _otherWheel;
    float _brakeTorque = 0.0f;
    float _maxTorque;
};

}  // namespace Scripts::Vehicle
