#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/vehicle/ContactBody.h"
#include "engine/vehicle/SimWheelContact.h"
#include "engine/vehicle/SimWheelSettings.h"

namespace engine {

class Collider;
class PhysicsWorld;
class RigidBody;

// One friction direction of a tyre as the wheel holds it between physics steps.
struct SimWheelFriction {
    float force = 0.0f;  // force the ground gave along the direction in the last step (N)
    float slip = 0.0f;   // slip in the last step (see SimWheel::LongitudinalSlip / LateralSlip)
    float speed = 0.0f;  // contact-patch speed along the direction at the start of the last step (m/s)
};

// A wheel: a cast suspension with spring and damper, a tyre, and a spinning wheel, pushing the rigid
// body found on its object or its ancestors.
//
// Frame. The wheel follows its scene object: the axle is the object's right axis and the suspension
// runs along its down axis, so a wheel below a steering object turns with it. Forward on the ground
// is cross(axle, ground normal) — the direction the tyre rolls — and side is cross(normal, forward).
//
// Order. Every physics step, after the game's own OnPhysicsStep work (which sets torques and the
// body's angular velocity; the "Wheels" stage comes after it) and before the world
// integrates the step, the wheels run in creation order. The first wheel of a body to run does the
// suspension of all the body's wheels (SimWheelGroups), in the order they were enabled:
//   1. each casts its suspension; a wheel in the air only spins (motor, brake, rolling resistance);
//   2. each works out its spring and damper from the body's velocity at the start of the step;
//   3. the impulses are applied along the ground normals at the contact points, and then, solved
//      together, whatever more keeps each strut from passing the end of its travel within the
//      step (a strut that needs it is bottomed out).
// Then each wheel in its own turn solves its tyre (TyreSolver) for the velocity the patch will have
// at the end of the step, gravity included, and applies the friction impulse at the contact point.
// Impulses change the body's velocities at once, so a later tyre sees an earlier one's work.
//
// Standing still. One pass over the tyres per step leaves a small velocity behind whenever one
// tyre's push turns the body under another (a body parked across a slope, say), and a velocity
// that is left over every step is creep. So a tyre whose patch moves slower than kAnchorSpeed holds
// an anchor on the ground and aims at the velocity that closes a fifth of its distance from it per
// step: sideways always, along the rolling direction only while its brake holds the wheel still.
// The anchor lets go as soon as the tyre moves, slides, leaves the ground or is moved by more than
// kAnchorReach (a respawn).
// Nothing runs while the self-simulation switch is off or the world is not stepping on its own; on
// a kinematic body the cast still updates the contact but nothing is pushed.
//
// Sign conventions: spin and rpm are positive when the wheel rolls forward; motor torque positive
// drives forward; brake and rolling-resistance torques are magnitudes that only ever slow the spin.
class SimWheel : public CopyableComponent<SimWheel> {
public:
    static constexpr float kAnchorSpeed = 0.1f;  // m/s
    static constexpr float kAnchorReach = 0.05f; // m

    SimWheel() = default;
    explicit SimWheel(const SimWheelSettings& settings) : _settings(settings) {}
    SimWheel(const SimWheel& other);  // configuration only

    // After the game's own step work, in the "Gameplay" stage.
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.physicsStep = stages::kWheels;
        return p;
    }

    const SimWheelSettings& Settings() const { return _settings; }
    void SetSettings(const SimWheelSettings& settings);

    // --- reading ---------------------------------------------------------------------------------
    bool IsGrounded() const { return _grounded; }
    // Force of the suspension on the ground in the last step (N); 0 in the air.
    float Load() const { return _load; }
    float Rpm() const;
    float SpinVelocity() const { return _spin; }  // rad/s
    float Radius() const { return _settings.radius; }
    float SpringMaxLength() const { return _settings.springMaxLength; }
    // (rim speed − patch speed) / max(|patch speed|, slip floor): 0 rolling, −1 locked and sliding,
    // positive spinning up. Kept from the last contact while in the air.
    float LongitudinalSlip() const { return _forward.slip; }
    // Side sliding speed / max(|patch speed|, slip floor); 0 while the tyre grips sideways.
    float LateralSlip() const { return _side.slip; }
    // 0 while gripping, 1 at and beyond the slip where the grip has fallen to its sliding value.
    float NormalizedLongitudinalSlip() const;
    float NormalizedLateralSlip() const;
    // The last contact; kept while in the air (its collider included).
    const SimWheelContact& Contact() const { return _contact; }
    const Vec3& ContactPoint() const { return _contact.point; }
    const Vec3& ContactNormal() const { return _contact.normal; }
    Collider* ContactCollider() const { return _contact.collider; }
    Vec3 AxleDirection() const;
    Vec3 WheelCenter() const;
    bool IsBottomedOut() const { return _bottomedOut; }
    float ForwardFrictionSpeed() const { return _forward.speed; }
    RigidBody* Body() const { return _body; }

    // --- state a respawn reads and restores ------------------------------------------------------
    // Everything a step carries over to the next, as plain data: a snapshot reads it whole and a
    // restore writes it whole (with the body's own RigidBody::State), and the next step goes on
    // from there as if it had never left.
    struct State {
        bool grounded = false;
        bool bottomedOut = false;
        float load = 0.0f;              // N
        float spin = 0.0f;              // rad/s
        float compression = 0.0f;       // m from full droop
        float springForce = 0.0f;       // N
        float damperForce = 0.0f;       // N
        SimWheelFriction forward;
        SimWheelFriction side;
        SimWheelContact contact;
        float motorTorque = 0.0f;               // N·m
        float brakeTorque = 0.0f;               // N·m
        float rollingResistanceTorque = 0.0f;   // N·m
        bool anchored = false;
        bool locked = false;
        Vec3 anchor{0.0f};
    };
    State GetState() const;
    void SetState(const State& state);

    // Compression from full droop (m), 0..SpringMaxLength.
    float SpringCompression() const { return _compression; }
    void SetSpringCompression(float metres) { _compression = metres; }
    float SpringForce() const { return _springForce; }  // N
    void SetSpringForce(float newtons) { _springForce = newtons; }
    float DamperForce() const { return _damperForce; }  // N, positive while compressing
    void SetDamperForce(float newtons) { _damperForce = newtons; }
    SimWheelFriction ForwardFriction() const { return _forward; }
    // Also sets the spin the wheel had with that speed and slip: rim speed = speed + slip · max(|speed|, floor).
    void SetForwardFriction(const SimWheelFriction& friction);
    SimWheelFriction SidewaysFriction() const { return _side; }
    void SetSidewaysFriction(const SimWheelFriction& friction) { _side = friction; }

    // --- driving; each torque acts until set again ------------------------------------------------
    float MotorTorque() const { return _motorTorque; }
    void SetMotorTorque(float newtonMetres) { _motorTorque = newtonMetres; }
    float BrakeTorque() const { return _brakeTorque; }
    void SetBrakeTorque(float newtonMetres) { _brakeTorque = newtonMetres; }
    float RollingResistanceTorque() const { return _rollingResistanceTorque; }
    void SetRollingResistanceTorque(float newtonMetres) { _rollingResistanceTorque = newtonMetres; }

    // Off: the wheel neither steps nor pushes its body; every value stays as it is (or as written).
    bool SelfSimulation() const { return _selfSimulation; }
    void SetSelfSimulation(bool on) {
        _selfSimulation = on;
        _anchored = false;
    }

    // Grip multiplier for the ground under the tyre (1 = the curves as set). A provider, when set,
    // is asked every grounded step with the step's contact and wins over the fixed factor.
    float FrictionFactor() const { return _frictionFactor; }
    void SetFrictionFactor(float factor) { _frictionFactor = factor; }
    using FrictionFactorProvider = std::function<float(const SimWheelContact&)>;
    void SetFrictionFactorProvider(FrictionFactorProvider provider) { _frictionProvider = std::move(provider); }

    // One step of length dt; the physics step calls it. Public for tools and benchmarks.
    void Step(float dt);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    uint8_t LoopHooks() const override { return kPhysicsStepHook; }

private:
    void FindBody();
    bool CanStep(float dt) const;
    bool PreparedFor(int64_t step) const { return _prepared && _preparedStep == step; }
    // The suspension half of the step, against the body's velocity at the start of the step; the
    // body carries `wheelsOnBody` wheels.
    void CastSuspension(const ContactBody& start, float dt, int64_t step, size_t wheelsOnBody);
    // Adds the impulse that keeps the strut from passing the end of its travel this step.
    bool StopAtEndOfTravel(ContactBody& body, float dt, int64_t step);
    // `known`: the body as a read would give it now, if the caller has it.
    void SolveTyre(float dt, const ContactBody* known);
    // The mass each strut carries, on a body with `wheels` wheels.
    float SprungMass(size_t wheels) const;
    ContactBody ReadBody() const;
    void WriteBody(const ContactBody& body);
    void Airborne();

    SimWheelSettings _settings;
    bool _selfSimulation = true;
    float _frictionFactor = 1.0f;
    FrictionFactorProvider _frictionProvider;

    float _motorTorque = 0.0f;
    float _brakeTorque = 0.0f;
    float _rollingResistanceTorque = 0.0f;

    RigidBody* _body = nullptr;
    PhysicsWorld* _world = nullptr;
    bool _registered = false;

    // The body's inverse inertia in world axes from its last read, with the rotation and moments it
    // was worked out from. The body turns only in the world's step, but its wheels read it several
    // times between two: while both are the same to the bit, so is the tensor.
    struct InertiaRead {
        bool valid = false;
        Quat rotation{1, 0, 0, 0};
        Vec3 moments{0.0f};
        Mat3 inverseWorld{0.0f};
    };
    mutable InertiaRead _inertiaRead;

    // Between the two halves of a step.
    bool _prepared = false;
    bool _impulsePending = false;
    int64_t _preparedStep = -1;
    float _normalImpulse = 0.0f;        // N·s
    float _stopRoom = 0.0f;             // distance along the normal the strut can still close (m)
    RigidBody* _groundBody = nullptr;   // the body under the tyre, null for static ground
    // The axle the cast saw, and the mount chain's version then: the tyre's solve takes it while
    // nothing on the chain has been written since.
    Vec3 _castAxle{0.0f};
    uint64_t _castAxleVersion = 0;

    // Where a tyre that stands (almost) still holds on to the ground; see SolveTyre.
    bool _anchored = false;
    bool _locked = false;  // the hold torque kept the wheel still in the last step
    Vec3 _anchor{0.0f};

    bool _grounded = false;
    bool _bottomedOut = false;
    float _load = 0.0f;
    float _spin = 0.0f;
    float _compression = 0.0f;
    float _springForce = 0.0f;
    float _damperForce = 0.0f;
    SimWheelFriction _forward;
    SimWheelFriction _side;
    SimWheelContact _contact;
};

}  // namespace engine
