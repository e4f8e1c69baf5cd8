#include "game/vehicle/BrakeController.h"

#include <algorithm>
#include <cmath>

#include "engine/vehicle/SimWheel.h"

namespace Scripts::Vehicle {

BrakeController::BrakeController(engine::SimWheel& thisWheel, engine::SimWheel& otherWheel, float maxTorque)
    : _thisWheel(thisWheel), _otherWheel(otherWheel), _maxTorque(maxTorque) {}

float BrakeController::TargetTorque(float maxTorque, float input, float sLong, float sLat, float thisLoad,
                                    float otherLoad) {
    // A sliding tyre lowers the torque in proportion; the fifth root makes even 1 % of sideways
    // slip take about 40 % off; a load difference of 800 N (one wheel nearly unloaded, as on a
    // stoppie or a one-wheel landing) takes it all, quadratically.
    const float d = std::min(std::fabs(thisLoad - otherLoad) / 800.0f, 1.0f);
    return maxTorque * (1.0f - sLong) * (1.0f - std::pow(sLat, 0.2f)) * (1.0f - d * d) * input;
}

float BrakeController::GetBrakeToruqe(float input) {
    const float target =
        TargetTorque(_maxTorque, input, _thisWheel.NormalizedLongitudinalSlip(),
                     _thisWheel.NormalizedLateralSlip(), _thisWheel.Load(), _otherWheel.Load());
    _brakeTorque = _brakeTorque + (target - _brakeTorque) * 0.1f;
    return _brakeTorque;
}

}  // namespace Scripts::Vehicle
