/*
 * Condenses the contact and slip of two wheels into one set of flags and announces changes. Each
 * update reads both wheels, computes the flags without touching stored state, then stores them and
 * notifies listeners if they differ.
 */
#include "game/vehicle/WheelsStatus.h"

#include <cmath>

#include "engine/vehicle/SimWheel.h"

namespace Scripts::Vehicle {

WheelsStatus::WheelsStatus(engine::SimWheel& front, engine::SimWheel& rear, float slipThreshold)
    : front(front),
      rear(rear),
      BOTHGROUNDED(WStatus::FRONTGROUNDED | WStatus::REARGROUNDED),
      collisionLayer(engine::LayerMask::GetMask({"Ground"})),
      slipThreshold(slipThreshold) {}

WheelsStatus::WheelReading WheelsStatus::Read(const engine::SimWheel& wheel) {
    return WheelReading{wheel.IsGrounded(), wheel.LateralSlip(), wheel.LongitudinalSlip()};
}

WStatus WheelsStatus::Compute(const WheelReading& front, const WheelReading& rear, float slipThreshold) {
    auto drifts = [slipThreshold](const WheelReading& w) {
        // Slip is signed, so its size is compared: at a threshold of 0.5, a grounded front wheel
        // slipping at -0.6 gives FRONTGROUNDED and FRONTDRIFT, 1 + 4 = 5.
        if (std::fabs(w.lateralSlip) > slipThreshold) return true;
        return std::fabs(w.longitudinalSlip) > slipThreshold;
    };
    WStatus s{};
    if (front.grounded) s |= WStatus::FRONTGROUNDED;
    if (rear.grounded) s |= WStatus::REARGROUNDED;
    // An airborne wheel still carries the slip of its last contact; it must not read as drifting.
    if (rear.grounded && drifts(rear)) s |= WStatus::REARDRIFT;
    if (front.grounded && drifts(front)) s |= WStatus::FRONTDRIFT;
    return s;
}

void WheelsStatus::update() {
    SetStatus(Compute(Read(front), Read(rear), slipThreshold));
}

void WheelsStatus::SetStatus(WStatus next) {
    isStatusChanged = next != _status;
    // Updated even when nothing changed, so it holds the status of the step before, not the last
    // different one.
    prevStatus = _status;
    if (next != _status) {
        // Stored before the event, so listeners that read the status back see the new one.
        _status = next;
        changed.Invoke();
    }
}

}  // namespace Scripts::Vehicle
