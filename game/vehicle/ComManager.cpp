/*
 * Shifts the body's centre of mass on each physics step to imitate a rider balancing. The step
 * derives an inertial acceleration from the change in velocity, picks a target from the pitch
 * stick or from BalanceTarget, and passes it through a damper to the body. The current position
 * lives in the body itself, while the damper, the previous velocity and the error carry over
 * between steps. A crash pins the centre to the frame until it is restored.
 */
#include "game/vehicle/ComManager.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputAction.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/input/BikeInputProvider.h"
#include "game/utilities/ExtensionMethods.h"
#include "game/utilities/Utils.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/WheelsStatus.h"

namespace Scripts::Vehicle {

using engine::Vec3;
using Utilities::ExtensionMethods;
using Utilities::Utils;

// These values only fill the damper until OnCreate rebuilds it from the component's own settings
// and the real step length.
ComManager::ComManager() : _smoothDamper(0.2f, 0.5f, 0.02f) {}

void ComManager::OnCreate() {
    _smoothDamper =
        Utilities::Damping::Vector3SmoothDamper(SmoothTime, MaxVelocity, GetTime().FixedDeltaTime());
}

void ComManager::OnStart() {
    _bikeBody = Object().GetComponent<engine::RigidBody>();
    _bike = Object().GetComponent<Bike>();
    if (!_bikeBody || !_bike) {
        throw engine::MissingComponentError(engine::Format(
            "ComManager on {0}: the bike's RigidBody and Bike must sit on the same object", Object().Name()));
    }
    // A raw pointer is kept, so the bike must have created its WheelsStatus before this runs and
    // must not replace it afterwards.
    _wheelsStatus = _bike->wheelsStatus.get();
    _bikeBody->SetCenterOfMass(ComPosition);
}

// The centre jumps here without smoothing, and the flag stops later steps from moving it back.
void ComManager::SetCenterToFrame() {
    _comToBike = true;
    _bikeBody->SetCenterOfMass(FrameCOMPosition);
}

// Clearing the damper keeps motion from before the crash out of the first smoothed step. The
// previous velocity needs no reset, because the physics step updates it in the crashed state too.
void ComManager::SetCenterToBiker() {
    _comToBike = false;
    _acceleration = Vec3(0.0f);
    _error = Vec3(0.0f);
    _smoothDamper.Reset();
    _bikeBody->SetCenterOfMass(ComPosition);
}

// The stick may steer the balance only on the ground, outside a manual or stoppie, and while the
// jump action is not in its started phase. A null jump action counts as not crouching.
bool ComManager::IsOverridable() const {
    const auto& input = *_bike->Input;
    const bool crouching = input.JumpAction && input.JumpAction->Phase() == engine::InputActionPhase::Started;
    return _wheelsStatus->isGrounded() && !_bike->tricksManager->IsManual() &&
           !_bike->tricksManager->IsStoppie() && input.Pitch() != 0.0f && !crouching;
}

void ComManager::OnPhysicsStep() {
    const float dt = GetTime().FixedDeltaTime();
    const Vec3 v = _bikeBody->Velocity();
    // Previous minus current gives the inertial acceleration, opposite to the real one: going from
    // 5 to 5.2 m/s in 0.02 s yields -10 m/s² along the motion.
    _acceleration = (_prevVel - v) / dt;
    _prevVel = v;

    if (!_comToBike) {
        Vec3 target;
        if (IsOverridable()) {
            target = ComPosition + Vec3(0, 0, 1) * Utils::LerpAsymmetric(LongitudinalLimit.min,
                                                                         LongitudinalLimit.max,
                                                                         _bike->Input->Pitch());
        } else {
            target = BalanceTarget(_acceleration);
        }
        _bikeBody->SetCenterOfMass(_smoothDamper.Get(_bikeBody->CenterOfMass(), target));
    }
    // Read back after the move, so it reflects the smoothed position rather than the target, and
    // it is also refreshed while the centre sits at the frame.
    ComNormalizedPosition.z = Utils::InverseLerpAsymmetric(LongitudinalLimit.min, LongitudinalLimit.max,
                                                           _bikeBody->CenterOfMass().z);
}

Vec3 ComManager::AverageContactPoint() const {
    const engine::SimWheel& front = *_bike->FrontWheel;
    const engine::SimWheel& rear = *_bike->RearWheel;
    auto virtualContact = [this](const engine::SimWheel& w) {
        const engine::Transform& t = w.GetTransform();
        return ExtensionMethods::PlaneIntersection(-t.Up(), t.Position(), _bike->State.MeanWheelNormal,
                                                   w.ContactPoint());
    };
    if (_wheelsStatus->isOnlyFrontGrounded()) return (front.ContactPoint() + virtualContact(rear)) / 2.0f;
    if (_wheelsStatus->isOnlyRearGrounded()) return (rear.ContactPoint() + virtualContact(front)) / 2.0f;
    return (front.ContactPoint() + rear.ContactPoint()) / 2.0f;
}

Vec3 ComManager::BalanceTarget(const Vec3& a) {
    if (_wheelsStatus->isBothAir()) return ComPosition;
    if (_bike->tricksManager->IsManual()) return ComPosition + Vec3(0.0f, 0.0f, LongitudinalLimit.min);
    if (_bike->tricksManager->IsStoppie()) return ComPosition + Vec3(0.0f, 0.0f, LongitudinalLimit.max);

    const engine::Transform& t = GetTransform();
    const Vec3 c = AverageContactPoint();
    const Vec3 g = engine::PhysicsWorld::Of(GetRuntime()).Gravity();
    const Vec3 d = engine::Normalized(a + g);
    const Vec3 com = _bikeBody->WorldCenterOfMass();
    // The line of apparent gravity through the centre of mass should meet the ground at the
    // contact midpoint; the miss along the bike is the error. With the centre 1 m above that
    // midpoint, speeding up at 2 m/s² puts the hit about 0.2 m behind it, so the centre has to
    // move 0.2 m forward.
    const Vec3 i = ExtensionMethods::PlaneIntersection(d, com, _bike->State.MeanWheelNormal, c);
    const Vec3 e = engine::Project(i - c, t.Forward());
    // Full shift from ZSoftZone on, a quadratic fade below it.
    _error = e * std::clamp(engine::Magnitude(e) / ZSoftZone, 0.0f, 1.0f);
    // The error lies along the bike's forward axis, so x and y keep their present values and only
    // z shifts, within the limits.
    const Vec3 p = t.InverseTransformPoint(com - _error);
    return Vec3(p.x, p.y, std::clamp(p.z, LongitudinalLimit.min, LongitudinalLimit.max));
}

}  // namespace Scripts::Vehicle
