#include "engine/vehicle/SimWheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/vehicle/TyreSolver.h"

namespace engine {
namespace {

constexpr float kRpmPerRadPerSecond = 60.0f / (2.0f * kPi);
// Below this cosine between the suspension axis and the ground normal the wheel is lying on its
// side against the ground; the compression rate would blow up as 1/cos.
constexpr float kMinAxisCosine = 0.2f;

}  // namespace

SimWheel::SimWheel(const SimWheel& other)
    : CopyableComponent<SimWheel>(other),
      _settings(other._settings),
      _selfSimulation(other._selfSimulation),
      _frictionFactor(other._frictionFactor),
      _frictionProvider(other._frictionProvider) {}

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

void SimWheel::OnCreate() { FindBody(); }

void SimWheel::OnStart() {
    if (!_body) FindBody();
    if (!_body) {
        throw MissingComponentError(Format("The wheel {0} needs a RigidBody on its object or an ancestor",
                                           Object().Name()));
    }
}

void SimWheel::OnPhysicsStep() { Step(GetTime().FixedDeltaTime()); }

void SimWheel::FindBody() {
    _body = Object().GetComponentInParent<RigidBody>();
    _wheelsOnBody = 0;
    if (_body) _world = &PhysicsWorld::Of(GetRuntime());
}

float SimWheel::SprungMass() {
    if (_settings.sprungMass > 0.0f) return _settings.sprungMass;
    if (_wheelsOnBody <= 0) {
        _wheelsOnBody = static_cast<int>(_body->Object().GetComponentsInChildren<SimWheel>(true).size());
        _wheelsOnBody = std::max(_wheelsOnBody, 1);
    }
    return _body->Mass() / static_cast<float>(_wheelsOnBody);
}

ContactBody SimWheel::ReadBody() const {
    ContactBody body;
    body.inverseMass = 1.0f / _body->Mass();
    Mat3 rotation = glm::mat3_cast(_body->Rotation());
    Vec3 moments = _body->InertiaTensor();
    Mat3 inverseMoments(0.0f);
    for (int i = 0; i < 3; ++i) inverseMoments[i][i] = moments[i] > 0.0f ? 1.0f / moments[i] : 0.0f;
    body.inverseInertiaWorld = rotation * inverseMoments * glm::transpose(rotation);
    body.centerOfMass = _body->WorldCenterOfMass();
    body.velocity = _body->Velocity();
    body.angularVelocity = _body->AngularVelocity();
    return body;
}

void SimWheel::WriteBody(const ContactBody& body) {
    _body->SetVelocity(body.velocity);
    _body->SetAngularVelocity(body.angularVelocity);
}

void SimWheel::Airborne(float dt) {
    _grounded = false;
    _bottomedOut = false;
    _load = 0.0f;
    _compression = 0.0f;
    _springForce = 0.0f;
    _damperForce = 0.0f;
    _forward.force = 0.0f;
    _side.force = 0.0f;
    const float inertia = _settings.SpinInertia();
    _spin = IntegrateFreeSpin(_spin, inertia, _motorTorque, _brakeTorque + _rollingResistanceTorque, dt);
}

void SimWheel::Step(float dt) {
    if (!_selfSimulation || !_body || !_world || !_body->InWorld()) return;
    if (!_world->AutoSimulation() || !(dt > 0.0f)) return;

    const Transform& t = GetTransform();
    const Vec3 mount = t.Position();
    const Vec3 up = t.Up();
    const Vec3 down = -up;
    const float r = _settings.radius;
    const float travel = _settings.springMaxLength;

    QueryFilter filter;
    filter.mask = _settings.rayMask;
    filter.ignoreBody = _body;
    RaycastHit hit;
    bool hitSomething = _world->Raycast(mount, down, hit, travel + r, filter);
    float axisCosine = hitSomething ? Dot(up, hit.normal) : 0.0f;
    if (!hitSomething || axisCosine <= 0.0f) {
        Airborne(dt);
        return;
    }

    _grounded = true;
    _contact = ToSimWheelContact(hit);
    const float rawCompression = travel + r - hit.distance;
    _bottomedOut = rawCompression >= travel;
    _compression = std::clamp(rawCompression, 0.0f, travel);

    const Vec3 n = hit.normal;
    const Vec3 p = hit.point;
    const Vec3 gravity = _body->UseGravity() ? _world->Gravity() : Vec3(0.0f);
    RigidBody* groundBody = hit.Rigidbody();
    auto relativeVelocity = [&](const ContactBody& body) {
        Vec3 v = body.PointVelocity(p);
        return groundBody ? v - groundBody->GetPointVelocity(p) : v;
    };

    ContactBody body = ReadBody();
    const bool pushes = !_body->IsKinematic();

    // Suspension. On a ground plane the strut length along the axis is h / cos φ (h the mount's height
    // above the plane, φ the angle between axis and normal), so the compression rate is the normal
    // approach speed over cos φ: smooth across triangle edges, where differencing the cast length
    // would kick the damper.
    const float approach = -Dot(relativeVelocity(body), n);
    const float compressionRate = approach / std::max(axisCosine, kMinAxisCosine);
    const float sprung = SprungMass();
    _springForce = _settings.SpringRate(sprung) * _compression;
    _damperForce = _settings.DamperRate(sprung) * compressionRate;
    float normalImpulse = std::max(_springForce + _damperForce, 0.0f) * dt;
    const float normalInverseMass = body.InverseMassAt(p, n);
    if (_bottomedOut && normalInverseMass > 0.0f) {
        // A bottomed-out strut is solid: the ground stops the approach, gravity's share over this
        // step included.
        float approachAtEnd = approach - Dot(gravity, n) * dt;
        normalImpulse = std::max(normalImpulse, approachAtEnd / normalInverseMass);
    }
    _load = normalImpulse / dt;
    if (pushes) body.ApplyImpulse(n * normalImpulse, p);

    // Tyre.
    const Vec3 forward = Normalized(Cross(AxleDirection(), n));
    const float inertia = _settings.SpinInertia();
    const float holdTorque = std::max(_brakeTorque, 0.0f) + std::max(_rollingResistanceTorque, 0.0f);
    if (SqrMagnitude(forward) == 0.0f) {
        // Axle along the normal: the wheel lies flat on the ground and has no rolling direction.
        _spin = IntegrateFreeSpin(_spin, inertia, _motorTorque, holdTorque, dt);
        _forward.force = _side.force = 0.0f;
        if (pushes) WriteBody(body);
        return;
    }
    const Vec3 side = Cross(n, forward);
    const Vec3 patch = relativeVelocity(body);

    TyreContactInput in;
    in.dt = dt;
    in.normalImpulse = normalImpulse;
    in.forwardVelocity = Dot(patch, forward) + Dot(gravity, forward) * dt;
    in.sideVelocity = Dot(patch, side) + Dot(gravity, side) * dt;
    in.forwardInverseMass = body.InverseMassAt(p, forward);
    in.sideInverseMass = body.InverseMassAt(p, side);
    in.radius = r;
    in.inertia = inertia;
    in.spin = _spin;
    in.driveTorque = _motorTorque;
    in.holdTorque = holdTorque;
    in.forward = _settings.forwardFriction;
    in.side = _settings.sidewaysFriction;
    in.gripFactor = _frictionProvider ? _frictionProvider(_contact) : _frictionFactor;
    in.slipSpeedFloor = _settings.slipSpeedFloor;

    _forward.speed = Dot(patch, forward);
    _side.speed = Dot(patch, side);
    if (!pushes || !(in.forwardInverseMass > 0.0f) || !(in.sideInverseMass > 0.0f)) {
        // Nothing to push: the tyre rolls with the ground.
        _spin = _forward.speed / r;
        _forward.force = _side.force = 0.0f;
        _forward.slip = _side.slip = 0.0f;
        return;
    }

    TyreContactResult out = SolveTyreContact(in);
    body.ApplyImpulse(forward * out.forwardImpulse + side * out.sideImpulse, p);
    _spin = out.spin;
    _forward.force = out.forwardImpulse / dt;
    _forward.slip = out.forwardSlip;
    _side.force = out.sideImpulse / dt;
    _side.slip = out.sideSlip;
    WriteBody(body);
}

}  // namespace engine
