#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/utilities/Limit.h"
#include "game/utilities/Vector3SmoothDamper.h"
#include "game/vehicle/Crashable.h"

namespace engine {
class RigidBody;
}

namespace Scripts::Vehicle {

class Bike;
class WheelsStatus;

// The rider's balance as a moving centre of mass of the one body that carries bike and rider:
// every physics step it slides, smoothly and along the bike's length, to where the apparent
// gravity through it meets the ground between the wheels, or follows the pitch stick, or goes to
// the end of its range in a manual or stoppie. With the rider off it sits at the bare frame's.
class ComManager : public engine::Component, public Crashable {
public:
    ComManager();

    void SetCenterToFrame();
    void SetCenterToBiker();
    void Crash() override { SetCenterToFrame(); }
    void Restore() override { SetCenterToBiker(); }

    float Error() const { return engine::Magnitude(_error); }
    engine::Vec3 Acceleration() const { return _acceleration; }

    // What a step hands on to the next: a rollback puts it back with the bike's own.
    struct State {
        engine::Vec3 prevVel{0.0f};
        Utilities::Damping::Vector3SmoothDamper smoothDamper;
        engine::Vec3 error{0.0f};
        engine::Vec3 acceleration{0.0f};
    };
    State GetState() const { return {_prevVel, _smoothDamper, _error, _acceleration}; }
    void SetState(const State& state) {
        _prevVel = state.prevVel;
        _smoothDamper = state.smoothDamper;
        _error = state.error;
        _acceleration = state.acceleration;
    }

    // The balance target for an inertial acceleration `a`, in the bike's local space.
    engine::Vec3 BalanceTarget(const engine::Vec3& a);
    // Midpoint of the contacts; a lifted wheel stands in by its suspension line on the ground plane.
    engine::Vec3 AverageContactPoint() const;
    bool IsOverridable() const;

    // Scene values (bike local space, metres).
    engine::Vec3 ComPosition{0.0f};       // centre of mass of bike and rider at rest
    engine::Vec3 FrameCOMPosition{0.0f};  // centre of mass of the bare frame
    engine::Vec3 ComNormalizedPosition{0.0f};
    float MaxVelocity = 0.5f;            // largest speed of the centre of mass's movement (m/s)
    float SmoothTime = 0.2f;             // smoothing time (s)
    float ZSoftZone = 0.05f;             // error length below which the shift is softened (m)
    Utilities::Limit LongitudinalLimit;  // range of the centre of mass's z (min rearmost, negative)

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    uint8_t LoopHooks() const override { return kPhysicsStepHook; }

private:
    Bike* _bike = nullptr;
    engine::RigidBody* _bikeBody = nullptr;
    WheelsStatus* _wheelsStatus = nullptr;
    engine::Vec3 _prevVel{0.0f};
    Utilities::Damping::Vector3SmoothDamper _smoothDamper;
    engine::Vec3 _error{0.0f};
    engine::Vec3 _acceleration{0.0f};
    bool _comToBike = false;
};

}  // namespace Scripts::Vehicle
