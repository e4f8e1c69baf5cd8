#include "engine/vehicle/SimWheel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/vehicle/SimWheelGroups.h"
#include "engine/vehicle/TyreSolver.h"

namespace engine {
namespace {

constexpr float kRpmPerRadPerSecond = 60.0f / (2.0f * kPi);
// Below this cosine between the suspension axis and the ground normal (78° and more) the wheel is
// lying on its side: its cast runs almost along the ground, where a millimetre of height is
// centimetres of strut and the end stop would kick the body sideways. It stands on nothing then;
// the colliders of the tyre and the frame carry whatever lies on the ground.
constexpr float kMinAxisCosine = 0.2f;

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

SimWheel::SimWheel(const SimWheel& other)
    : CopyableComponent<SimWheel>(other),
      _settings(other._settings),
      _selfSimulation(other._selfSimulation),
      _frictionFactor(other._frictionFactor),
      _frictionProvider(other._frictionProvider) {}

SimWheel::State SimWheel::GetState() const {
    return {_grounded, _bottomedOut, _load,  _spin,        _compression,  _springForce,
            _damperForce, _forward,  _side,  _contact,     _motorTorque,  _brakeTorque,
            _rollingResistanceTorque, _anchored, _locked, _anchor};
}

void SimWheel::SetState(const State& s) {
    _grounded = s.grounded;
    _bottomedOut = s.bottomedOut;
    _load = s.load;
    _spin = s.spin;
    _compression = s.compression;
    _springForce = s.springForce;
    _damperForce = s.damperForce;
    _forward = s.forward;
    _side = s.side;
    _contact = s.contact;
    _motorTorque = s.motorTorque;
    _brakeTorque = s.brakeTorque;
    _rollingResistanceTorque = s.rollingResistanceTorque;
    _anchored = s.anchored;
    _locked = s.locked;
    _anchor = s.anchor;
    // Whatever a half-done step had prepared belongs to the state that was left.
    _prepared = false;
    _impulsePending = false;
    _groundBody = nullptr;
}

void SimWheel::SetSettings(const SimWheelSettings& settings) {
    _settings = settings;
    _compression = std::clamp(_compression, 0.0f, _settings.springMaxLength);
}

float SimWheel::Rpm() const { return _spin * kRpmPerRadPerSecond; }

float SimWheel::NormalizedLongitudinalSlip() const { return _settings.forwardFriction.Normalize(_forward.slip); }
float SimWheel::NormalizedLateralSlip() const { return _settings.sidewaysFriction.Normalize(_side.slip); }

Vec3 SimWheel::AxleDirection() const { return GetTransform().Right(); }

Vec3 SimWheel::WheelCenter() const {
    const Transform& t = GetTransform();
    return t.Position() - t.Up() * (_settings.springMaxLength - _compression);
}

void SimWheel::SetForwardFriction(const SimWheelFriction& friction) {
    _forward = friction;
    float reference = std::max(std::fabs(friction.speed), _settings.slipSpeedFloor);
    _spin = (friction.speed + friction.slip * reference) / _settings.radius;
}

// --- lifecycle -----------------------------------------------------------------------------------

void SimWheel::OnCreate() { FindBody(); }

void SimWheel::OnEnable() {
    if (_body && !_registered) {
        SimWheelGroups::Of(GetRuntime()).Add(*this, *_body);
        _registered = true;
    }
}

void SimWheel::OnDisable() {
    if (_body && _registered) SimWheelGroups::Of(GetRuntime()).Remove(*this, *_body);
    _registered = false;
    _prepared = false;
}

void SimWheel::OnStart() {
    if (!_body) FindBody();
    if (!_body) {
        throw MissingComponentError(Format("The wheel {0} needs a RigidBody on its object or an ancestor",
                                           Object().Name()));
    }
    OnEnable();
}

void SimWheel::OnPhysicsStep() { Step(GetTime().FixedDeltaTime()); }

void SimWheel::FindBody() {
    _body = Object().GetComponentInParent<RigidBody>();
    if (_body) _world = &PhysicsWorld::Of(GetRuntime());
}

// --- body ----------------------------------------------------------------------------------------

float SimWheel::SprungMass(size_t wheels) const {
    if (_settings.sprungMass > 0.0f) return _settings.sprungMass;
    return _body->Mass() / static_cast<float>(std::max<size_t>(wheels, 1));
}

ContactBody SimWheel::ReadBody() const {
    ContactBody body;
    body.inverseMass = 1.0f / _body->Mass();
    const Quat turn = _body->Rotation();
    const Vec3 moments = _body->InertiaTensor();
    InertiaRead& known = _inertiaRead;
    if (!known.valid || !SameBits(turn, known.rotation) || !SameBits(moments, known.moments)) {
        Mat3 rotation = glm::mat3_cast(turn);
        Mat3 inverseMoments(0.0f);
        for (int i = 0; i < 3; ++i) inverseMoments[i][i] = moments[i] > 0.0f ? 1.0f / moments[i] : 0.0f;
        known = {true, turn, moments, rotation * inverseMoments * glm::transpose(rotation)};
    }
    body.inverseInertiaWorld = known.inverseWorld;
    body.centerOfMass = _body->WorldCenterOfMass();
    body.velocity = _body->Velocity();
    body.angularVelocity = _body->AngularVelocity();
    // Frozen axes are world axes, as the solver holds them.
    auto free = [&](RigidBodyConstraints flag) {
        return (static_cast<unsigned>(_body->Constraints()) & static_cast<unsigned>(flag)) != 0 ? 0.0f : 1.0f;
    };
    body.linearFactor = Vec3(free(RigidBodyConstraints::FreezePositionX), free(RigidBodyConstraints::FreezePositionY),
                             free(RigidBodyConstraints::FreezePositionZ));
    body.angularFactor = Vec3(free(RigidBodyConstraints::FreezeRotationX), free(RigidBodyConstraints::FreezeRotationY),
                              free(RigidBodyConstraints::FreezeRotationZ));
    return body;
}

void SimWheel::WriteBody(const ContactBody& body) {
    _body->SetVelocity(body.velocity);
    _body->SetAngularVelocity(body.angularVelocity);
}

// --- step ----------------------------------------------------------------------------------------

bool SimWheel::CanStep(float dt) const {
    return _selfSimulation && _body && _world && _body->InWorld() && _world->AutoSimulation() && dt > 0.0f;
}

void SimWheel::Step(float dt) {
    if (!CanStep(dt)) return;
    const int64_t step = GetTime().StepCount();
    // The body as this step leaves it when this wheel prepared the group: what a read of it would
    // give, since nothing else writes it before the tyre's solve.
    ContactBody now;
    bool nowKnown = false;
    if (!PreparedFor(step)) {
        const ContactBody start = ReadBody();
        const auto& group = SimWheelGroups::Of(GetRuntime()).WheelsOn(*_body);
        CastSuspension(start, dt, step, group.size());
        for (SimWheel* wheel : group) {
            if (wheel == this) continue;
            // The others read the same body before it turns.
            wheel->_inertiaRead = _inertiaRead;
            if (wheel->CanStep(dt) && !wheel->PreparedFor(step)) wheel->CastSuspension(start, dt, step, group.size());
        }
        now = start;
        nowKnown = true;
        if (!_body->IsKinematic()) {
            ContactBody& pushed = now;
            auto push = [&](SimWheel& wheel) {
                if (!wheel._impulsePending) return;
                pushed.ApplyImpulse(wheel._contact.normal * wheel._normalImpulse, wheel._contact.point);
                wheel._impulsePending = false;
            };
            push(*this);
            for (SimWheel* wheel : group) {
                if (wheel != this) push(*wheel);
            }
            // The struts' end stops are constraints, and one wheel's stop turns the body under the
            // others, so they are solved together: a few passes over the group.
            constexpr int kStopPasses = 4;
            for (int pass = 0; pass < kStopPasses; ++pass) {
                bool stopped = StopAtEndOfTravel(pushed, dt, step);
                for (SimWheel* wheel : group) {
                    if (wheel != this) stopped = wheel->StopAtEndOfTravel(pushed, dt, step) || stopped;
                }
                if (!stopped) break;
            }
            WriteBody(pushed);
        }
    }
    SolveTyre(dt, nowKnown ? &now : nullptr);
    _prepared = false;
}

void SimWheel::Airborne() {
    _grounded = false;
    _anchored = false;
    _bottomedOut = false;
    _groundBody = nullptr;
    _load = 0.0f;
    _normalImpulse = 0.0f;
    _compression = 0.0f;
    _springForce = 0.0f;
    _damperForce = 0.0f;
}

void SimWheel::CastSuspension(const ContactBody& start, float dt, int64_t step, size_t wheelsOnBody) {
    _prepared = true;
    _preparedStep = step;
    _impulsePending = false;

    // The mount's position, up and axle from one walk up its chain (the values its reads give).
    const WorldPose mount = GetTransform().Pose();
    const Vec3 up = mount.rotation * kUp;
    const float travel = _settings.springMaxLength;
    QueryFilter filter;
    filter.mask = _settings.rayMask;
    filter.ignoreBody = _body;
    RaycastHit hit;
    const bool hitSomething = _world->Raycast(mount.position, -up, hit, travel + _settings.radius, filter);
    const float axisCosine = hitSomething ? Dot(up, hit.normal) : 0.0f;
    if (!hitSomething || axisCosine < kMinAxisCosine) {
        Airborne();
        return;
    }

    _grounded = true;
    _contact = ToSimWheelContact(hit);
    _groundBody = hit.Rigidbody();
    const float rawCompression = travel + _settings.radius - hit.distance;
    _bottomedOut = rawCompression >= travel;
    _compression = std::clamp(rawCompression, 0.0f, travel);

    // On a ground plane the strut length along the axis is h / cos φ (h the mount's height above the
    // plane, φ the angle between axis and normal), so the compression rate is the normal approach
    // speed over cos φ: smooth across triangle edges, where differencing the cast length would kick
    // the damper.
    const Vec3& n = hit.normal;
    const Vec3& p = hit.point;
    Vec3 velocity = start.PointVelocity(p);
    if (_groundBody) velocity -= _groundBody->GetPointVelocity(p);
    const float approach = -Dot(velocity, n);
    const float compressionRate = approach / axisCosine;
    const float sprung = SprungMass(wheelsOnBody);
    _springForce = _settings.SpringRate(sprung) * _compression;
    _damperForce = _settings.DamperRate(sprung) * compressionRate;
    _normalImpulse = std::max(_springForce + _damperForce, 0.0f) * dt;
    _stopRoom = (travel - _compression) * axisCosine;
    _load = _normalImpulse / dt;
    _impulsePending = _normalImpulse > 0.0f;

    // The patch speeds the game reads are those of the step's start, before any wheel has pushed.
    _castAxle = mount.rotation * kRight;
    _castAxleVersion = GetTransform().HierarchyVersion();
    const Vec3 forward = Normalized(Cross(_castAxle, n));
    _forward.speed = Dot(velocity, forward);
    _side.speed = Dot(velocity, Cross(n, forward));
}

bool SimWheel::StopAtEndOfTravel(ContactBody& body, float dt, int64_t step) {
    if (!_grounded || !PreparedFor(step)) return false;
    // The strut is solid at the end of its travel. Looking one step ahead: the approach left at the
    // end of the step may close at most the room the strut has left, otherwise the ground stops it
    // there. Without the look-ahead a fast landing would sink a whole step's fall (0.1 m at 5 m/s)
    // into the ground before the stop acts.
    const Vec3& n = _contact.normal;
    const Vec3& p = _contact.point;
    const float inverseMass = body.InverseMassAt(p, n);
    if (!(inverseMass > 0.0f)) return false;
    Vec3 velocity = body.PointVelocity(p);
    if (_groundBody) velocity -= _groundBody->GetPointVelocity(p);
    const Vec3 gravity = _body->UseGravity() ? _world->Gravity() : Vec3(0.0f);
    const float approachAtEnd = -Dot(velocity, n) - Dot(gravity, n) * dt;
    const float allowed = _stopRoom / dt;
    // A little slack keeps the passes from chasing rounding.
    if (approachAtEnd <= allowed + 1e-4f) return false;
    const float impulse = (approachAtEnd - allowed) / inverseMass;
    body.ApplyImpulse(n * impulse, p);
    _normalImpulse += impulse;
    _load = _normalImpulse / dt;
    _bottomedOut = true;
    return true;
}

void SimWheel::SolveTyre(float dt, const ContactBody* known) {
    const float r = _settings.radius;
    const float inertia = _settings.SpinInertia();
    const float holdTorque = std::max(_brakeTorque, 0.0f) + std::max(_rollingResistanceTorque, 0.0f);
    if (!_grounded) {
        _forward.force = 0.0f;
        _side.force = 0.0f;
        _spin = IntegrateFreeSpin(_spin, inertia, _motorTorque, holdTorque, dt);
        return;
    }

    const Vec3& n = _contact.normal;
    const Vec3& p = _contact.point;
    // The pose's rotation is worked out as the transform's own read is, so the axle is the same.
    const Vec3 axle = _castAxleVersion != 0 && _castAxleVersion == GetTransform().HierarchyVersion() ? _castAxle
                                                                                                   : AxleDirection();
    const Vec3 forward = Normalized(Cross(axle, n));
    if (SqrMagnitude(forward) == 0.0f) {
        // Axle along the normal: the wheel lies flat on the ground and has no rolling direction.
        _forward.force = _side.force = 0.0f;
        _spin = IntegrateFreeSpin(_spin, inertia, _motorTorque, holdTorque, dt);
        return;
    }
    const Vec3 side = Cross(n, forward);

    ContactBody body = known ? *known : ReadBody();
    Vec3 patch = body.PointVelocity(p);
    if (_groundBody) patch -= _groundBody->GetPointVelocity(p);
    const float forwardSpeed = Dot(patch, forward);
    const float sideSpeed = Dot(patch, side);

    TyreContactInput in;
    in.dt = dt;
    in.normalImpulse = _normalImpulse;
    in.forwardInverseMass = body.InverseMassAt(p, forward);
    in.sideInverseMass = body.InverseMassAt(p, side);
    if (_body->IsKinematic() || !(in.forwardInverseMass > 0.0f) || !(in.sideInverseMass > 0.0f)) {
        // Nothing to push: the tyre rolls with the ground.
        _spin = forwardSpeed / r;
        _forward.force = _side.force = 0.0f;
        _forward.slip = _side.slip = 0.0f;
        return;
    }
    const Vec3 gravity = _body->UseGravity() ? _world->Gravity() : Vec3(0.0f);
    in.forwardVelocity = forwardSpeed + Dot(gravity, forward) * dt;
    in.sideVelocity = sideSpeed + Dot(gravity, side) * dt;
    in.radius = r;
    in.inertia = inertia;
    in.spin = _spin;
    in.driveTorque = _motorTorque;
    in.holdTorque = holdTorque;
    in.forward = _settings.forwardFriction;
    in.side = _settings.sidewaysFriction;
    in.gripFactor = _frictionProvider ? _frictionProvider(_contact) : _frictionFactor;
    in.slipSpeedFloor = _settings.slipSpeedFloor;

    // Anchor of a standing tyre (see the class comment): the error is fed to the solve as extra
    // velocity, so that aiming at zero velocity pulls the patch back by kAnchorFeedback of it.
    constexpr float kAnchorFeedback = 0.2f;
    const bool still = std::fabs(_forward.speed) < kAnchorSpeed && std::fabs(_side.speed) < kAnchorSpeed;
    if (!still || _groundBody) _anchored = false;
    if (still && !_groundBody) {
        Vec3 error = _anchored ? p - _anchor : Vec3(0.0f);
        if (!_anchored || SqrMagnitude(error) > kAnchorReach * kAnchorReach) {
            _anchor = p;
            _anchored = true;
            error = Vec3(0.0f);
        }
        float along = Dot(error, forward);
        if (!_locked) {
            // A turning wheel may roll: the anchor comes along.
            _anchor += forward * along;
            along = 0.0f;
        }
        in.forwardVelocity += along * kAnchorFeedback / dt;
        in.sideVelocity += Dot(error, side) * kAnchorFeedback / dt;
    }

    const TyreContactResult out = SolveTyreContact(in);
    body.ApplyImpulse(forward * out.forwardImpulse + side * out.sideImpulse, p);
    WriteBody(body);
    _spin = out.spin;
    _forward.force = out.forwardImpulse / dt;
    _forward.slip = out.forwardSlip;
    _side.force = out.sideImpulse / dt;
    _side.slip = out.sideSlip;
    _locked = out.locked;
    if (out.sliding) _anchored = false;
}

}  // namespace engine
