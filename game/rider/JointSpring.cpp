#include "game/rider/JointSpring.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Errors.h"
#include "engine/core/PoseMath.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/TricksManager.h"

namespace Scripts::Rider {

using engine::Quat;
using engine::Vec3;
namespace posemath = engine::posemath;

namespace {

// A turn as its rotation vector (axis times angle in radians), the short way round.
Vec3 RotationVector(Quat q) {
    if (q.w < 0.0f) q = -q;
    const Vec3 v(q.x, q.y, q.z);
    const float s = engine::Magnitude(v);
    if (s < 1e-9f) return 2.0f * v;
    return v * (2.0f * std::atan2(s, q.w) / s);
}

Quat FromRotationVector(const Vec3& v) {
    const float angle = engine::Magnitude(v);
    if (angle < 1e-9f) return engine::Normalize(Quat(1.0f, 0.5f * v.x, 0.5f * v.y, 0.5f * v.z));
    return glm::angleAxis(angle, v / angle);
}

// One implicit Euler step of a unit mass on a spring-damper (see the class comment); returns the
// new velocity.
Vec3 SpringStep(const Vec3& offset, const Vec3& velocity, float hz, float dampingRatio, float dt) {
    const float w = 2.0f * engine::kPi * hz;
    const float k = w * w, c = 2.0f * dampingRatio * w;
    return (velocity - (dt * k) * offset) / (1.0f + dt * c + dt * dt * k);
}

// Holds each component of `offset` within +-limit; a component held there loses the part of
// `velocity` that would take it further.
bool Clamp(Vec3& offset, Vec3& velocity, float limit) {
    bool held = false;
    for (int i = 0; i < 3; ++i) {
        if (offset[i] > limit) {
            offset[i] = limit;
            velocity[i] = std::min(velocity[i], 0.0f);
            held = true;
        } else if (offset[i] < -limit) {
            offset[i] = -limit;
            velocity[i] = std::max(velocity[i], 0.0f);
            held = true;
        }
    }
    return held;
}

}  // namespace

void JointSpring::init(Vehicle::Bike& bike) {
    _bike = &bike;
    trackedRb = bike.Main;
    if (!trackedRb) throw engine::NullReferenceError("JointSpring: the bike has no main rigid body");
    ResetJointsTransforms();
}

void JointSpring::ReadBike(Vec3& anchor, Quat& rotation) const {
    rotation = trackedRb->Rotation();
    anchor = posemath::MoveRotated(trackedRb->Position(), rotation, settings.CoM);
}

void JointSpring::updateTransform() {
    Vec3 anchor;
    Quat rotation;
    ReadBike(anchor, rotation);
    const float dt = _bike->GetTime().FixedDeltaTime();
    if (dt > 0.0f) {
        // The bike's motion over the last step; right after a reset, the body's own.
        Vec3 anchorVelocity, bikeSpin;
        if (_fresh) {
            bikeSpin = trackedRb->AngularVelocity();
            anchorVelocity = trackedRb->Velocity() + engine::Cross(bikeSpin, anchor - trackedRb->WorldCenterOfMass());
            _anchorVelocity = anchorVelocity;
            _bikeSpin = bikeSpin;
            _fresh = false;
        } else {
            anchorVelocity = (anchor - _lastAnchor) / dt;
            bikeSpin = RotationVector(posemath::Multiply(rotation, posemath::Inverse(_lastRotation))) / dt;
        }
        // The body keeps its own motion: what the bike gained, the body lags by.
        _velocity -= anchorVelocity - _anchorVelocity;
        _spin -= bikeSpin - _bikeSpin;
        _anchorVelocity = anchorVelocity;
        _bikeSpin = bikeSpin;

        const Quat toBike = posemath::Inverse(rotation);
        _velocity = SpringStep(_offset, _velocity, settings.linearHz, settings.linearDamping, dt);
        _offset += dt * _velocity;
        Vec3 offset = posemath::Rotate(toBike, _offset), velocity = posemath::Rotate(toBike, _velocity);
        const bool preload = _bike->tricksManager && _bike->tricksManager->IsPreload();
        if (Clamp(offset, velocity, preload ? settings.preloadLimit : settings.limit)) {
            _offset = posemath::Rotate(rotation, offset);
            _velocity = posemath::Rotate(rotation, velocity);
        }

        _spin = SpringStep(posemath::Rotate(rotation, RotationVector(_turn)), _spin, settings.angularHz,
                           settings.angularDamping, dt);
        Vec3 spin = posemath::Rotate(toBike, _spin);
        _turn = posemath::Normalize(posemath::Multiply(FromRotationVector(spin * dt), _turn));
        Vec3 tilt = RotationVector(_turn);
        if (Clamp(tilt, spin, settings.angleLimit * engine::kDeg2Rad)) {
            _turn = FromRotationVector(tilt);
            _spin = posemath::Rotate(rotation, spin);
        }
    }
    // The body's pose against the bike's pose of the step before, as the rider has always been
    // placed: at speed it sits one step's travel further along the bike.
    const Quat body = posemath::Multiply(rotation, _turn);
    const Vec3 origin = anchor + _offset - posemath::Rotate(body, settings.CoM);
    const Quat toLast = posemath::Inverse(_lastRotation);
    localTransform.Position =
        posemath::Rotate(toLast, origin - (_lastAnchor - posemath::Rotate(_lastRotation, settings.CoM)));
    localTransform.Rotation = posemath::Normalize(posemath::Multiply(toLast, body));
    _lastAnchor = anchor;
    _lastRotation = rotation;
}

Vec3 JointSpring::SwayOffset() const { return engine::Inverse(_lastRotation) * _offset; }

void JointSpring::ResetJointsTransforms() {
    _offset = _velocity = _spin = Vec3(0.0f);
    _turn = engine::Identity();
    _fresh = true;
    if (trackedRb) ReadBike(_lastAnchor, _lastRotation);
    localTransform = Utilities::Vector3D::TransformState();
}

}  // namespace Scripts::Rider
