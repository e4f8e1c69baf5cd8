/*
 * Turns frequency and damping ratio into rates proportional to the sprung mass: 100 kg at 2 Hz
 * gives about 15.8 kN/m.
 */
#include "engine/vehicle/SimWheelSettings.h"

#include "engine/core/Math.h"

namespace engine {

float SimWheelSettings::SpringRate(float sprung) const {
    float omega = 2.0f * kPi * springHz;
    return sprung * omega * omega;
}

float SimWheelSettings::DamperRate(float sprung) const {
    float omega = 2.0f * kPi * springHz;
    return 2.0f * dampingRatio * sprung * omega;
}

}  // namespace engine
