#include "game/crash/CrashManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/crash/CollisionDetector.h"
#include "game/respawn/Respawn.h"
#include "game/respawn/RollbackRecorder.h"
#include "game/rider/Biker.h"
#include "game/utilities/ExtensionMethods.h"
#include "game/utilities/PhysicsSteps.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/ComManager.h"
#include "game/vehicle/WheelsStatus.h"

namespace Scripts::Crash {

using engine::Quat;
using engine::Vec3;

namespace {

// A tumbling body's joints stay closed only in quarter steps: a limb flung at the ground or
// stopped by it takes more passes to pass its knock along the chain than one step has. A body
// that only rolls holds in half steps, and one lying almost still in whole steps. What counts is
// how fast the limbs move against the body's drift along the level: a body sliding along the
// ground as one piece (off the six-metre deck it slides for a second) holds in whole steps too,
// while a fall or a bounce still counts in full.
constexpr int kRagdollSubsteps = 4;
constexpr float kQuarterStepsAbove = 3.0f;  // m/s, the fastest limb against the drift
constexpr float kHalfStepsAbove = 1.0f;     // m/s
// A joint this far open (a limb pinned under the body) is closed again in quarter steps.
constexpr float kQuarterStepsGap = 0.01f;  // m

bool IsRootLimbName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("pelvis") != std::string::npos || name.find("hips") != std::string::npos;
}

}  // namespace

void CrashManager::OnCreate() {
    engine::SceneManager& scenes = GetRuntime().Scenes();
    _limbs = scenes.FindAllWithTag("RagdollLimbs");
    const size_t n = _limbs.size();
    _limbsRigidbodies.assign(n, nullptr);
    _limbsColliders.assign(n, nullptr);
    _limbsJoints.assign(n, nullptr);
    _ragdollCollisionDetectors.assign(n, nullptr);
    _limbsPositionsBefore.assign(n, Vec3(0.0f));
    _limbsRotationsBefore.assign(n, engine::Identity());
    _limbsPreviuosPositions.assign(n, Vec3(0.0f));
    _limbsPreviousRotations.assign(n, engine::Identity());
    for (size_t i = 0; i < n; ++i) {
        engine::SceneObject& limb = *_limbs[i];
        _limbsColliders[i] = limb.GetComponent<engine::Collider>();
        _limbsJoints[i] = limb.GetComponent<engine::ConfigurableJoint>();
        _limbsRigidbodies[i] = limb.GetComponent<engine::RigidBody>();
        _ragdollCollisionDetectors[i] = &limb.AddComponent<CollisionDetector>();
        _limbsPreviuosPositions[i] = limb.transform.Position();
        _limbsPreviousRotations[i] = limb.transform.Rotation();
        _limbsStartPositions.push_back(limb.transform.LocalPosition());
        _limbsStartRotations.push_back(limb.transform.LocalRotation());
        if (IsRootLimbName(limb.Name())) _rootLimbIndex = static_cast<int>(i);
    }

    _bikeObject = scenes.FindWithTag("Bike");
    if (!_bikeObject) throw engine::NullReferenceError("An object tagged \"Bike\" must be in the scene for the CrashManager");
    _bike = _bikeObject->GetComponent<Vehicle::Bike>();
    if (!_bike) throw engine::NullReferenceError("A Bike component must be attached to the object tagged \"Bike\"");
    _comManager = _bikeObject->GetComponent<Vehicle::ComManager>();
    _biker = Object().GetComponent<Rider::Biker>();
    if (!_biker) throw engine::MissingComponentError("A Biker component must be attached to " + Object().Name());

    for (const char* tag : {"Feet", "Fingers"}) {
        for (engine::SceneObject* leaf : scenes.FindAllWithTag(tag)) {
            _leavesLimbs.push_back(leaf);
            _leavesLimbsStartPosition.push_back(leaf->transform.LocalPosition());
            _leavesLimbsStartRotation.push_back(leaf->transform.LocalRotation());
        }
    }
    BindRespawn();
    SetLimbsTouchByQuery(true);
}

void CrashManager::BindRespawn() {
    if (_respwanManager) return;
    engine::SceneObject* canvas = GetRuntime().Scenes().FindWithTag("Canvas");
    _respwanManager = canvas ? canvas->GetComponent<Vehicle::Respawn::Respawn>() : nullptr;
    if (!_respwanManager) return;
    _respawnCompleteToken = _respwanManager->RegisterOnRespawnComplete([this] { EnableCrashDetection(); });
    _respawnStartToken = _respwanManager->RegisterOnRespawnStart([this] {
        if (_restWait) StopRoutine(_restWait);
        _restWait = {};
        _isWaitingForRestRespawn = false;
    });
}

void CrashManager::OnStart() {
    BindRespawn();
    _ignoreLayers = engine::LayerMask::Nothing();
    for (const std::string& name : IgnoreLayers) {
        _ignoreLayers = _ignoreLayers | engine::LayerMask::OfLayer(engine::LayerMask::NameToLayer(name));
    }
}

void CrashManager::OnDestroy() {
    // When the scene goes, the canvas may have gone first (a crashed rider is a root object of
    // its own, destroyed in its own turn): only a respawn component still there is told.
    engine::SceneObject* canvas = GetRuntime().Scenes().FindWithTag("Canvas");
    if (_respwanManager && canvas && canvas->GetComponent<Vehicle::Respawn::Respawn>() == _respwanManager) {
        _respwanManager->UnregisterOnRespawnComplete(_respawnCompleteToken);
        _respwanManager->UnregisterOnRespawnStart(_respawnStartToken);
    }
}

bool CrashManager::IsWheelCrashed(bool front) const {
    const engine::SimWheel* wheel = front ? _bike->FrontWheel : _bike->RearWheel;
    return wheel && wheel->IsBottomedOut() && wheel->Load() > MaxWheelForce;
}

void CrashManager::Measure(float dt) {
    // The limbs share most of their chain (bike, rider, hips, spine): one pass works each link out
    // once. A crash hands the velocities to the limbs' bodies and the root's speed to the rest
    // wait, so only those limbs are measured.
    // The world's pose push reads the same chains before it steps, and finds them worked out.
    engine::WorldPoses& poses = engine::PhysicsWorld::Of(GetRuntime()).StepPoses();
    poses.NextPass();
    // The last measure's poses become the ones before it (only the measured limbs' are read).
    _limbsPositionsBefore.swap(_limbsPreviuosPositions);
    _limbsRotationsBefore.swap(_limbsPreviousRotations);
    for (size_t i = 0; i < _limbs.size(); ++i) {
        if (!_limbsRigidbodies[i] && static_cast<int>(i) != _rootLimbIndex) continue;
        const engine::WorldPose pose = poses.Of(_limbs[i]->transform);
        _limbsPreviuosPositions[i] = pose.position;
        _limbsPreviousRotations[i] = pose.rotation;
    }
    // A limb's speed and spin are worked out from its last two poses only when a crash hands
    // them over.
    _spinStep = dt;
}

Vec3 CrashManager::LimbVelocity(size_t limb) const {
    if (_spinStep <= 0.0f) return Vec3(0.0f);
    return (_limbsPreviuosPositions[limb] - _limbsPositionsBefore[limb]) / _spinStep;
}

Vec3 CrashManager::LimbSpin(size_t limb) const {
    if (_spinStep <= 0.0f) return Vec3(0.0f);
    return Utilities::ExtensionMethods::AngularVelocity(_limbsPreviousRotations[limb], _limbsRotationsBefore[limb], _spinStep);
}

void CrashManager::OnPhysicsStep() {
    const float dt = GetRuntime().GetTime().FixedDeltaTime();
    // The limbs' kinematic bodies take the pose the animation gives at this step's state, not
    // the last frame's: what they touch, and the speed they fly off with, is then the same at any
    // frame rate, and the same where nothing draws the rider (no frame poses it). That holds
    // through a respawn's fade as well, before detection comes back on: the limbs it starts from
    // are the step's.
    if (dt > 0.0f && !_isRagdoll && _biker->IsActiveAndEnabled()) _biker->SolveNow();
    if (_detectCrash && dt > 0.0f) {
        Measure(dt);
        if (IsWheelCrashed(true) || IsWheelCrashed(false)) CrashWith(Cause::WheelLoad);

        if (LimbTouches(true)) CrashWith(Cause::LimbContact);

        const Vehicle::WheelsStatus& status = *_bike->wheelsStatus;
        Cause pitch = Cause::None;
        // A pitch is measured against the ground under its wheel: a wheel in the air keeps the
        // normal of its last contact, and a flip turns the bike far past any limit against it.
        // Only a wheel on the ground gives a sample over the limit, or every rear-first landing
        // after a flip would count as an overdone manual.
        _prevManualPitch.Push(_bike->RearWheel->IsGrounded() && -_bike->PitchAngleManual() > _manualPitchAngleCrash);
        if (_prevManualPitch.Exceeded() && status.isOnlyRearGrounded()) {
            pitch = Cause::Manual;
        } else {
            _prevStoppiePitch.Push(_bike->FrontWheel->IsGrounded() &&
                                   _bike->PitchAngleStoppie() > _stoppiePitchAngleCrash);
            if (_prevStoppiePitch.Exceeded() && status.isOnlyFrontGrounded()) pitch = Cause::Stoppie;
        }
        if (pitch != Cause::None) {
            _prevManualPitch.samples.clear();
            _prevStoppiePitch.samples.clear();
            CrashWith(pitch);
        }
    }

    if (_isRagdoll && !_limbs.empty()) {
        engine::PhysicsWorld::Of(GetRuntime()).SetSubsteps(RagdollSubsteps());
        const Vec3 root = RootLimb()->transform.Position();
        _rootSpeed = dt > 0.0f ? engine::Magnitude(root - _rootPrevious) / dt : 0.0f;
        _rootPrevious = root;
    }
    if (_isRagdoll && _respwanManager && !_respwanManager->Respawning()) {
        const float s = RootLimbSpeed();
        if (s < RespawnRestVelocityThreshold && !_isWaitingForRestRespawn) {
            _isWaitingForRestRespawn = true;
            if (_restWait) StopRoutine(_restWait);
            _restWait = StartRoutine(RestWait());
        } else if (s > RespawnRestVelocityThreshold && _isWaitingForRestRespawn) {
            if (_restWait) StopRoutine(_restWait);
            _restWait = {};
            _isWaitingForRestRespawn = false;
        }
    }
}

// While riding, the limbs' bodies follow the animation and only ask what they touch (where the
// last physics step put them): eleven capsules kept in the world's pairs would cost more than the
// question. Only a touch that begins counts, as with the step's notifications: what a limb touched
// when detection came on (a body respawned against a trunk) is no crash. A limb without a body of
// its own hears of its touches from the step.
bool CrashManager::LimbTouches(bool count) {
    bool began = false;
    if (!_queryLimbs.empty()) {
        engine::PhysicsWorld::Of(GetRuntime()).Touching(_queryLimbs, ~_ignoreLayers, _touchedNow);
        for (const engine::ColliderTouch& touch : _touchedNow) {
            if (std::find(_limbsTouching.begin(), _limbsTouching.end(), touch) == _limbsTouching.end()) began = true;
        }
        _limbsTouching.swap(_touchedNow);
    }
    for (size_t i = 0; i < _limbs.size(); ++i) {
        if (_limbsRigidbodies[i] && _limbsRigidbodies[i]->TouchesByQuery()) continue;
        const CollisionDetector* detector = _ragdollCollisionDetectors[i];
        if (detector->collided() && !_ignoreLayers.Contains(detector->collision().layer)) began = true;
    }
    return count && began;
}

void CrashManager::SetLimbsTouchByQuery(bool byQuery) {
    _queryLimbs.clear();
    for (engine::RigidBody* body : _limbsRigidbodies) {
        if (!body) continue;
        body->SetTouchesByQuery(byQuery);
        if (byQuery) _queryLimbs.push_back(body);
    }
}

// The rider rides along as a kinematic passenger: a bike that lands on its head can push the body
// into the ground in the step before the touch is reported. A limb that goes limp under a surface
// stays under it, so the body is first lifted out by the deepest limb's depth.
void CrashManager::LiftOutOfTheGround() {
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(GetRuntime());
    // Only the ground itself: a branch above the body is no floor to stand it on.
    const engine::LayerMask ground = engine::LayerMask::GetMask({"Ground"});
    constexpr float kAbove = 0.5f;     // m: how deep a limb may have been pushed
    constexpr float kClearance = 0.12f;  // m: about a limb's thickness
    float lift = 0.0f;
    for (engine::SceneObject* limb : _limbs) {
        const engine::Collider* collider = limb->GetComponent<engine::Collider>();
        if (!collider) continue;
        // Both ends of the limb: its joint and as far again past its shape's centre.
        const Vec3 ends[2] = {limb->transform.Position(), limb->transform.TransformPoint(2.0f * collider->LocalCenter())};
        for (const Vec3& at : ends) {
            engine::RaycastHit hit;
            if (!world.Raycast(at + Vec3(0.0f, kAbove, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, kAbove + kClearance, ground)) {
                continue;
            }
            lift = std::max(lift, hit.point.y + kClearance - at.y);
        }
    }
    if (lift <= 0.0f || _limbs.empty()) return;
    engine::Transform& body = GetTransform();
    body.SetPosition(body.Position() + Vec3(0.0f, lift, 0.0f));
}

float CrashManager::LargestJointGap() const {
    float gap = 0.0f;
    for (size_t i = 0; i < _limbs.size(); ++i) {
        const engine::ConfigurableJoint* joint = _limbsJoints[i];
        if (!joint || !joint->ConnectedBody()) continue;
        const Vec3 own = _limbs[i]->transform.TransformPoint(joint->Anchor());
        const Vec3 other = joint->ConnectedBody()->GetTransform().TransformPoint(joint->ConnectedAnchor());
        gap = std::max(gap, engine::Distance(own, other));
    }
    return gap;
}

int CrashManager::RagdollSubsteps() const {
    // Asleep, the body is left out of the step.
    if (std::all_of(_limbsRigidbodies.begin(), _limbsRigidbodies.end(),
                    [](const engine::RigidBody* body) { return !body || body->IsSleeping(); })) {
        return 1;
    }
    // The body's drift along the level: its mass-weighted mean velocity, less the vertical.
    Vec3 momentum(0.0f);
    float mass = 0.0f;
    for (const engine::RigidBody* body : _limbsRigidbodies) {
        if (!body) continue;
        momentum += body->Mass() * body->Velocity();
        mass += body->Mass();
    }
    Vec3 drift = mass > 0.0f ? momentum / mass : Vec3(0.0f);
    drift.y = 0.0f;
    float fastest = 0.0f;
    for (const engine::RigidBody* body : _limbsRigidbodies) {
        if (body) fastest = std::max(fastest, engine::Magnitude(body->Velocity() - drift));
    }
    if (fastest > kQuarterStepsAbove || LargestJointGap() > kQuarterStepsGap) return kRagdollSubsteps;
    return fastest > kHalfStepsAbove ? 2 : 1;
}

float CrashManager::FastestLimbSpeed() const {
    float fastest = 0.0f;
    for (const engine::RigidBody* body : _limbsRigidbodies) {
        if (body) fastest = std::max(fastest, engine::Magnitude(body->Velocity()));
    }
    return fastest;
}

float CrashManager::RootLimbSpeed() const {
    if (_limbs.empty()) return 0.0f;
    const engine::RigidBody* body = _limbsRigidbodies[static_cast<size_t>(_rootLimbIndex)];
    if (body && !body->IsKinematic()) return engine::Magnitude(body->Velocity());
    return _rootSpeed;
}

// Counted in physics steps (game time at the fixed rate), so the respawn comes on the same step at
// any frame rate.
engine::Routine CrashManager::RestWait() {
    const int steps = Utilities::PhysicsSteps(GetRuntime(), RespawnRestTime);
    for (int i = 0; i < steps; ++i) co_await engine::NextPhysicsStep{};
    _isWaitingForRestRespawn = false;
    _restWait = {};
    const engine::Transform& root = _limbs.empty() ? GetTransform() : RootLimb()->transform;
    _respwanManager->StartRespawnToState(Vehicle::Respawn::RespawnBikeState(root.Position(), root.Rotation()));
}

void CrashManager::CrashWith(Cause cause) {
    if (!_isRagdoll) ++_crashCount;
    _lastCause = cause;
    Ragdoll();
}

void CrashManager::SetRagdollLayerCollisions(bool collide) {
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(GetRuntime());
    const int ragdoll = engine::LayerMask::NameToLayer("RagdollColliders");
    if (ragdoll < 0) return;
    world.IgnoreLayerCollision(ragdoll, ragdoll, !collide);
    world.IgnoreLayerCollision(ragdoll, engine::PhysicsLayers::kIgnoreRaycast, !collide);
}

void CrashManager::Ragdoll() {
    _detectCrash = false;
    _isRagdoll = true;
    _ragdollDelegate.Invoke();
    _bike->Crash();
    _biker->Crash();
    if (_comManager) _comManager->Crash();
    if (_respwanManager && _respwanManager->GetRollbackRecorder()) _respwanManager->GetRollbackRecorder()->StopRecording();
    SetRagdollLayerCollisions(true);
    // The body leaves in quarter steps; from the next step on, as its motion needs.
    engine::PhysicsWorld::Of(GetRuntime()).SetSubsteps(kRagdollSubsteps);
    for (size_t i = 0; i < _leavesLimbs.size(); ++i) {
        _leavesLimbs[i]->transform.SetLocalPosition(_leavesLimbsStartPosition[i]);
        _leavesLimbs[i]->transform.SetLocalRotation(_leavesLimbsStartRotation[i]);
    }
    // The body goes limp in the pose it rode in: the joints take their anchors and frames from
    // it, so none starts the crash pulled open (the bones between the limbs, chest, neck and
    // shoulders, stay where the ride had them).
    for (engine::SceneObject* limb : _limbs) {
        if (auto* joint = limb->GetComponent<engine::ConfigurableJoint>()) joint->Reanchor();
    }
    LiftOutOfTheGround();
    // The limbs meet the world again, as the free bodies they become.
    SetLimbsTouchByQuery(false);
    for (size_t i = 0; i < _limbs.size(); ++i) {
        engine::RigidBody* body = _limbsRigidbodies[i];
        if (!body) continue;
        body->SetKinematic(false);
        body->SetVelocity(LimbVelocity(i));
        body->SetAngularVelocity(LimbSpin(i));
    }
    if (!_limbs.empty()) {
        _rootPrevious = RootLimb()->transform.Position();
        _rootSpeed = engine::Magnitude(LimbVelocity(static_cast<size_t>(_rootLimbIndex)));
    }
}

void CrashManager::DeRagdoll() {
    BindRespawn();
    // The animation takes the limbs over from their rest pose under the rider again.
    for (size_t i = 0; i < _limbs.size(); ++i) {
        _limbs[i]->transform.SetLocalPosition(_limbsStartPositions[i]);
        _limbs[i]->transform.SetLocalRotation(_limbsStartRotations[i]);
    }
    for (engine::RigidBody* body : _limbsRigidbodies) {
        if (body) body->SetKinematic(true);
    }
    SetLimbsTouchByQuery(true);
    SetRagdollLayerCollisions(false);
    engine::PhysicsWorld::Of(GetRuntime()).SetSubsteps(1);
    _bike->Restore();
    _biker->Restore();
    if (_comManager) _comManager->Restore();
    _deRagdollDelegate.Invoke();
    _isRagdoll = false;
}

void CrashManager::EnableCrashDetection() {
    for (CollisionDetector* detector : _ragdollCollisionDetectors) detector->reset();
    _limbsTouching.clear();
    LimbTouches(false);
    // The limbs were wherever the placement put them: measure from there.
    for (size_t i = 0; i < _limbs.size(); ++i) {
        _limbsPreviuosPositions[i] = _limbs[i]->transform.Position();
        _limbsPreviousRotations[i] = _limbs[i]->transform.Rotation();
    }
    _spinStep = 0.0f;
    _detectCrash = true;
}

}  // namespace Scripts::Crash
