#pragma once

#include "engine/physics/LayerMask.h"
#include "game/utilities/CallbackList.h"
#include "game/vehicle/WStatus.h"

namespace engine {
class SimWheel;
}

namespace Scripts::Vehicle {

// The two wheels condensed into one set of flags per physics step, with an event on every change
// (take-offs, landings, and a grounded wheel starting or stopping to slide).
class WheelsStatus {
public:
    using OnChange = Utilities::CallbackList<>;

    // What the status needs to know of one wheel.
    struct WheelReading {
        bool grounded = false;
        float lateralSlip = 0.0f;
        float longitudinalSlip = 0.0f;
    };

    WheelsStatus(engine::SimWheel& front, engine::SimWheel& rear, float slipThreshold);
    WheelsStatus(const WheelsStatus&) = delete;
    WheelsStatus& operator=(const WheelsStatus&) = delete;

    // Once per physics step: recompute from the wheels; raises `changed` inside when it differs.
    void update();

    WStatus status() const { return _status; }

    bool isBothGrounded() const { return (_status & BOTHGROUNDED) == BOTHGROUNDED; }
    bool isBothAir() const { return !IsGrounded(_status); }
    bool isOnlyFrontGrounded() const { return (_status & BOTHGROUNDED) == WStatus::FRONTGROUNDED; }
    bool isOnlyRearGrounded() const { return (_status & BOTHGROUNDED) == WStatus::REARGROUNDED; }
    bool isRearDrifting() const { return HasAny(_status, WStatus::REARDRIFT); }
    bool isPrevAir() const { return !IsGrounded(prevStatus); }
    // Grounded: at least one of the two grounded bits.
    bool isGrounded() const { return IsGrounded(_status); }

    // The status two wheels in this state give. Drift is tested on the lateral slip first; the
    // longitudinal slip counts only when the lateral one does not already make the wheel drift.
    static WStatus Compute(const WheelReading& front, const WheelReading& rear, float slipThreshold);
    static WheelReading Read(const engine::SimWheel& wheel);
    // Puts a recorded status back without raising the change event: the ride goes on from it as
    // if it had never left (a rollback).
    void RestoreStatus(WStatus status, WStatus previous) {
        _status = status;
        prevStatus = previous;
        isStatusChanged = false;
    }

    engine::SimWheel& front;
    engine::SimWheel& rear;
    WStatus prevStatus{};
    const WStatus BOTHGROUNDED;
    engine::LayerMask collisionLayer;
    float slipThreshold;
    bool isStatusChanged = false;
    OnChange changed;

private:
    friend struct WheelsStatusTestAccess;
    // The private write of `status`: the same bookkeeping as update() with a given value.
    void SetStatus(WStatus next);

    WStatus _status{};
};

}  // namespace Scripts::Vehicle
