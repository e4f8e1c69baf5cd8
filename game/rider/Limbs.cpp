/*
 * Supplies the rotations for the limbs' IK goals and moves the foot targets between pedal and
 * ground. For the ground, a ray is cast first, its hit is turned into a target pose, and the foot
 * then either eases towards that pose or, once planted, follows it directly. The moves are
 * routines on a component passed in by the caller, and starting one stops the move the other way.
 * The foot's status tells callers which of these steps is due.
 */
#include "game/rider/Limbs.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/PoseMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace Scripts::Rider {

using engine::Quat;
using engine::Vec3;

Limb::Limb(engine::SceneObject& transform, engine::IKGoal ikTarget, engine::HumanBone bone, engine::Animator& animator)
    : Transform(&transform), IKTarget(ikTarget), Bone(bone), Animator(&animator) {
    // May be null; CorrectedRotation then works from the animated goal instead of the bone.
    _humanoid = animator.Object().GetComponent<engine::Humanoid>();
}

Quat Limb::CorrectedRotation() const {
    return CorrectedRotation(Transform->transform.Rotation(), Animator->GetTransform().Rotation());
}

Quat Limb::CorrectedRotation(const Quat& target, const Quat& animatorRotation) const {
    // The bone "now" is the animated pose the IK pass starts from.
    using engine::posemath::Multiply;
    const Quat bone = _humanoid ? Multiply(animatorRotation, _humanoid->AnimatedPose().Rotation(Bone))
                                : Animator->IK().AnimatedGoal(IKTarget).rotation;
    // If the bone already has the target's orientation, the first product is the identity and the
    // goal's rotation comes back unchanged; a target turned 10 degrees further turns the goal by
    // the same 10.
    return Multiply(Multiply(target, engine::Inverse(bone)), Animator->GetIKRotation(IKTarget));
}

// The local pose found here becomes the pedal pose for good, so the target must rest on its pedal
// when the Foot is built. The mask lets the ground rays pass through the ragdoll's colliders.
Foot::Foot(engine::SceneObject& transform, engine::IKGoal ikTarget, engine::HumanBone bone, engine::Animator& animator)
    : Limb(transform, ikTarget, bone, animator),
      _startLocalPosition(transform.transform.LocalPosition()),
      _startLocalRotation(transform.transform.LocalRotation()),
      _mask(engine::LayerMask::EverythingExcept({"RagdollColliders"})) {}

engine::SceneObject* Foot::Parent() const {
    return Transform->Parent();
}

// Worked out from the parent on each call, so it follows a turning pedal; without a parent the
// stored local pose serves as the world pose.
Vec3 Foot::PedalPosition() const {
    const engine::SceneObject* parent = Parent();
    return parent ? parent->transform.TransformPoint(_startLocalPosition) : _startLocalPosition;
}

Quat Foot::PedalRotation() const {
    const engine::SceneObject* parent = Parent();
    return parent ? parent->transform.Rotation() * _startLocalRotation : _startLocalRotation;
}

void Foot::Raycast(const Vec3& origin, const Vec3& direction) {
    // Cleared first so that a miss does not keep the previous ray's hit.
    _hit.Clear();
    _hasHit = engine::PhysicsWorld::Of(Transform->GetRuntime())
                  .Raycast(origin, direction, _hit, engine::kInfinity, _mask);
}

void Foot::UpdateGroundTargetTarget(float heightOffset, const Vec3& forward) {
    // A ray that hit nothing leaves the last ground pose (the first time: the pedal pose).
    if (!_hasHit) {
        // Zero is the position's starting value and marks a target not yet set; without this a
        // first miss would send the foot to the world origin.
        if (_groundTargetPosition == Vec3(0.0f)) {
            _groundTargetPosition = PedalPosition();
            _groundTragetRotation = PedalRotation();
        }
        return;
    }
    // Raised along the surface normal, not straight up: on level ground at height 2, an offset of
    // 0.095 gives 2.095.
    _groundTargetPosition = _hit.point + _hit.normal * heightOffset;
    _groundTragetRotation = engine::LookRotation(_hit.normal, forward) * _startLocalRotation;
}

// Sets the pose without easing, so it suits a foot that has already arrived; from the pedal it
// would jump.
void Foot::FollowGroundTarget() {
    Transform->transform.SetPositionAndRotation(_groundTargetPosition, _groundTragetRotation);
}

void Foot::MoveToPedalImmediate() {
    Transform->transform.SetLocalPosition(_startLocalPosition);
    Transform->transform.SetLocalRotation(_startLocalRotation);
}

void Foot::Restore() {
    _status = FeetStatus::ONPEDAL;
    MoveToPedalImmediate();
}

// The opposite move is stopped first, or both routines would write the same transform and status.
// A move already going to the ground is not stopped here, so callers check the status before
// calling.
void Foot::MoveToGround(engine::Component& runner) {
    if (_toPedalRunner) _toPedalRunner->StopRoutine(_toPedal);
    _toPedalRunner = nullptr;
    _toGroundRunner = &runner;
    _toGround = runner.StartRoutine(MoveToGroundRoutine(runner));
}

void Foot::MoveToPedal(engine::Component& runner) {
    if (_toGroundRunner) _toGroundRunner->StopRoutine(_toGround);
    _toGroundRunner = nullptr;
    _toPedalRunner = &runner;
    _toPedal = runner.StartRoutine(MoveToPedalRoutine(runner));
}

namespace {

// Smoothstep: slow at both ends, with 0.25 giving about 0.156. The clamp makes an overshooting t
// land exactly on the goal.
float Ease(float t) {
    const float u = engine::Clamp01(t);
    return 3.0f * u * u - 2.0f * u * u * u;
}

}  // namespace

engine::Routine Foot::MoveToGroundRoutine(engine::Component& runner) {
    // The lambda reads the members at each step, so a ground target updated during the move is
    // still met. It holds `this`, so the foot must outlive the routine.
    return Move(runner, FeetStatus::TOGROUND, FeetStatus::GROUND,
                [this] { return std::pair(_groundTargetPosition, _groundTragetRotation); });
}

engine::Routine Foot::MoveToPedalRoutine(engine::Component& runner) {
    return Move(runner, FeetStatus::TOPEDAL, FeetStatus::ONPEDAL,
                [this] { return std::pair(PedalPosition(), PedalRotation()); });
}

// From the target's pose now to `goal` (asked anew each step: the pedal moves with the bike),
// eased, over 1 / _lerpSpeed seconds and one step more.
engine::Routine Foot::Move(engine::Component& runner, FeetStatus moving, FeetStatus arrived,
                           std::function<std::pair<Vec3, Quat>()> goal) {
    _status = moving;
    // The start is kept in world space while the goal may move, so a move that cuts another short
    // begins where the foot is.
    _currPosition = Transform->transform.Position();
    _currRotation = Transform->transform.Rotation();
    float t = 0.0f;
    // t grows before it is used, so the last pass has t above 1 and sets the goal pose itself.
    // With steps of 0.02 s, t rises by 0.08 and passes 1 on the 13th.
    while (t <= 1.0f) {
        t += _lerpSpeed * runner.GetTime().DeltaTime();
        const float s = Ease(t);
        const auto [position, rotation] = goal();
        Transform->transform.SetPositionAndRotation(engine::SlerpVector(_currPosition, position, s),
                                                    engine::Slerp(_currRotation, rotation, s));
        co_await engine::NextPhysicsStep{};
    }
    // Reached one step after the final pose; until then the foot still counts as moving.
    _status = arrived;
    (arrived == FeetStatus::GROUND ? _toGroundRunner : _toPedalRunner) = nullptr;
}

}  // namespace Scripts::Rider
