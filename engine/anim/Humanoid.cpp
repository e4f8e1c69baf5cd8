/*
 * Turns an animator's layer states into a posed humanoid body. OnCreate finds the bone objects and
 * hooks two stages into the Animator. EvaluatePose samples and mixes the layers into _animated and
 * publishes the limb goals; SolveIK then copies _animated to _solved, bends that copy towards the
 * goals and writes it to the bone objects. Both stages work in the model frame, while goals are
 * kept in world space, so a root that moves after the solve makes OnAfterFrame solve again.
 * Skinning matrices come from _solved, or from the bone objects when the animator is off.
 */
#include "engine/anim/Humanoid.h"

#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidSolver.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/PoseMath.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace engine {

namespace {

Mat4 BoneMatrix(const Vec3& position, const Quat& rotation) {
    Mat4 m = glm::mat4_cast(rotation);
    m[3] = Vec4(position, 1.0f);
    return m;
}

Vec3 Mirror(const Vec3& v, bool left) { return left ? Vec3(-v.x, v.y, v.z) : v; }

using Limb = HumanoidLimb;
constexpr const auto& kLimbs = kHumanoidLimbs;

}  // namespace

Humanoid::Humanoid(std::shared_ptr<const Skeleton> skeleton, std::shared_ptr<const AnimationLibrary> library,
                   HumanoidIKSettings ik)
    : _skeleton(std::move(skeleton)), _library(std::move(library)), _ikSettings(ik) {
    if (!_skeleton) throw ArgumentError("A Humanoid needs a skeleton");
    if (!_library) throw ArgumentError("A Humanoid needs an animation library");
    // The bind pose is the skeleton evaluated with a default Pose. A bone matrix times its own
    // inverse is the identity, which is why _skin can start as identity matrices.
    ModelPose rest;
    rest.Evaluate(*_skeleton, Pose());
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const HumanBone b = static_cast<HumanBone>(i);
        _inverseBind[i] = glm::inverse(BoneMatrix(rest.Position(b), rest.Rotation(b)));
        _skin[i] = Mat4(1.0f);
    }
    // Gives the bone and pose readers a valid rest pose before the first pass has run.
    _animated = rest;
    _solved = rest;
    for (size_t i = 0; i < std::size(kLimbs); ++i) {
        const Limb& l = kLimbs[i];
        // The longest distance from the upper joint to the end that counts as reachable. Two
        // segments of 0.4 give 0.995 * 0.8 = 0.796, so the hips or spine start to help just before
        // the limb is straight.
        _reach[i] = 0.995f * (_skeleton->SegmentLength(l.lower) + _skeleton->SegmentLength(l.end));
    }
}

std::array<SceneObject*, kHumanBoneCount> Humanoid::CreateBones(SceneObject& root, const Skeleton& skeleton) {
    std::array<SceneObject*, kHumanBoneCount> made{};
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const int p = kHumanBoneParents[i];
        // Relies on parents coming before their children in the bone order: made[p] is already
        // filled when bone i needs it.
        SceneObject& parent = p < 0 ? root : *made[p];
        SceneObject& bone = parent.CreateChild(std::string(HumanBoneName(static_cast<HumanBone>(i))));
        bone.SetLayer(root.Layer());
        bone.transform.SetLocalPosition(skeleton.bones[i].restPosition);
        bone.transform.SetLocalRotation(skeleton.bones[i].restRotation);
        made[i] = &bone;
    }
    return made;
}

void Humanoid::OnCreate() {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const int p = kHumanBoneParents[i];
        SceneObject& parent = p < 0 ? Object() : *_boneObjects[p];
        // Looks for each bone under its parent bone's object, so the hierarchy must match
        // kHumanBoneParents; a bone with the right name under another parent is not accepted in
        // its place.
        _boneObjects[i] = parent.FindChild(std::string(HumanBoneName(static_cast<HumanBone>(i))));
        if (!_boneObjects[i]) {
            throw NotFoundError(Format("The Humanoid on {0} has no bone object \"{1}\"", Object().Name(),
                                       HumanBoneName(static_cast<HumanBone>(i))));
        }
    }
    _animator = Object().GetComponent<Animator>();
    if (!_animator) throw NotFoundError(Format("An Animator component must be attached to {0}", Object().Name()));
    _animator->SetPoseStage([this](Animator& a) { EvaluatePose(a); });
    _animator->SetIKStage([this](Animator& a) { SolveIK(a); });
}

int Humanoid::MotionOf(const AnimatorState* state) {
    auto it = _motions.find(state);
    if (it != _motions.end()) return it->second;
    const int motion = _library->FindMotion(state->pose);
    if (motion < 0 && !state->pose.empty()) {
        Log::Warning(Format("{0}: the animation library \"{1}\" has no motion \"{2}\" for state \"{3}\"",
                                       Object().Name(), _library->name, state->pose, state->name));
    }
    // A miss is cached as -1 too, so the warning appears once per state and later frames skip the
    // lookup. The key is the state's address. A state with an empty pose name gets the rest pose
    // without a warning.
    _motions.emplace(state, motion);
    return motion;
}

void Humanoid::SampleLayer(Animator& animator, int layer, Pose& out) {
    // Hands the library parameters as floats: an int is converted, a bool or trigger reads as 1 or
    // 0, and an unknown name reads as 0.
    const auto reader = [&animator](const std::string& name) {
        const AnimatorParameters& p = animator.Parameters();
        const int i = p.Find(name);
        if (i < 0) return 0.0f;
        switch (p.Type(i)) {
            case AnimatorParameterType::Float: return p.Float(i);
            case AnimatorParameterType::Int: return static_cast<float>(p.Int(i));
            default: return p.Bool(i) ? 1.0f : 0.0f;
        }
    };
    const AnimatorStateInfo current = animator.GetCurrentStateInfo(layer);
    const int a = current.Valid() ? MotionOf(current.state) : -1;
    if (a >= 0) {
        _library->Sample(a, current.posePhase, reader, out);
    } else {
        out.SetRest();
    }
    // Outside a transition, out already holds the whole result. Inside one, the next state is
    // sampled into _scratch, so out must be a different pose; a progress of 0.25 then moves out a
    // quarter of the way to it.
    if (!animator.IsInTransition(layer)) return;
    const AnimatorStateInfo next = animator.GetNextStateInfo(layer);
    const int b = next.Valid() ? MotionOf(next.state) : -1;
    if (b >= 0) {
        _library->Sample(b, next.posePhase, reader, _scratch);
    } else {
        _scratch.SetRest();
    }
    out.BlendTowards(_scratch, animator.GetTransitionInfo(layer).progress);
}

void Humanoid::EvaluatePose(Animator& animator) {
    if (!Evaluating()) return;
    for (int layer = 0; layer < animator.LayerCount(); ++layer) {
        // Layer 0 is the base: it is sampled straight into _pose, with no weight or mask, and
        // overwrites the previous frame's pose. Higher layers blend over it in order, so a later
        // layer at full weight hides earlier ones wherever its mask lets it.
        if (layer == 0) {
            SampleLayer(animator, 0, _pose);
            continue;
        }
        const float weight = animator.GetLayerWeight(layer);
        if (weight <= 0.0f) continue;
        SampleLayer(animator, layer, _layerPose);
        const AnimationLibrary::Mask* mask = _library->FindMask(std::string(animator.GetLayerName(layer)));
        _pose.BlendTowards(_layerPose, weight, mask);
    }
    _animated.Evaluate(*_skeleton, _pose);

    // The goals as the animation alone would place the hands and feet, in the world.
    // (TransformPoint's own terms, read once for the four ends, from one walk up the chain: the
    // same to the bit as the three reads one by one.)
    const Transform& root = GetTransform();
    const WorldPose rootPose = root.Pose();
    const Vec3& rootPosition = rootPose.position;
    const Quat& rootRotation = rootPose.rotation;
    const Vec3& rootScale = rootPose.scale;
    const std::pair<IKGoal, HumanBone> ends[] = {{IKGoal::LeftFoot, HumanBone::LeftFoot},
                                                 {IKGoal::RightFoot, HumanBone::RightFoot},
                                                 {IKGoal::LeftHand, HumanBone::LeftHand},
                                                 {IKGoal::RightHand, HumanBone::RightHand}};
    for (const auto& [goal, bone] : ends) {
        animator.IK().SetAnimatedGoal(
            goal, posemath::MoveRotated(rootPosition, rootRotation, rootScale * _animated.Position(bone)),
            posemath::Multiply(rootRotation, _animated.Rotation(bone)));
    }
}

bool Humanoid::Evaluating() const {
    // _forced lifts the physics step restriction but not SetEvaluating(false), which stops both
    // stages in every case.
    return _evaluating && (_forced || !GetTime().InPhysicsStep());
}

void Humanoid::EvaluateNow(Animator& animator) {
    // The flag has to be up while Evaluate runs, because the stages it calls check Evaluating
    // themselves.
    _forced = true;
    animator.Evaluate();
    _forced = false;
}

void Humanoid::OnAfterFrame() {
    if (_animator && !_animator->IsActiveAndEnabled()) {
        if (_skinWanted) SkinFromBones();
        return;
    }
    // The frame's own pose (for what is drawn) only where the animator evaluates frames.
    if (!_solvedOnce || !_animator || !_animator->FramePoses()) return;
    const Transform& root = GetTransform();
    // An exact comparison is enough, since SolveIK stores the root it used. After a re-solve the
    // stored values match again until something else moves the root.
    if (root.Position() == _solvedRootPosition && root.Rotation() == _solvedRootRotation) return;
    SolveIK(*_animator);
}

void Humanoid::SolveIK(Animator& animator) {
    if (!Evaluating()) return;
    // Starting from the animated pose keeps repeated solves in one frame from adding up: hips
    // shift, spine bend and look-at are worked out afresh each time.
    _solved = _animated;
    const Transform& root = GetTransform();
    _solvedOnce = true;
    const WorldPose rootPose = root.Pose();
    _solvedRootPosition = rootPose.position;
    _solvedRootRotation = rootPose.rotation;
    const Quat toModel = Inverse(_solvedRootRotation);
    const Vec3 origin = _solvedRootPosition;
    // World point to model frame: take off the root position, then undo its rotation. With an
    // unrotated root at (2, 0, 0), a goal at (2.5, 1, 0) becomes (0.5, 1, 0).
    auto model = [&](const Vec3& world) { return posemath::Rotate(toModel, world - origin); };
    const HumanoidIK& ik = animator.IK();
    // The limbs' goals in the model frame, once: the passes below read them again and again.
    std::array<Vec3, std::size(kLimbs)> goals;
    for (size_t i = 0; i < std::size(kLimbs); ++i) goals[i] = model(ik.Goal(kLimbs[i].goal).position);

    const LookAtState& look = ik.LookAt();
    // The look-at goes first because it can turn the spine and chest, which moves the shoulders
    // the arm solve starts from.
    if (look.weight > 0.0f) HumanoidSolver::LookAt(_solved, look, model(look.position));

    // Hips follow feet that are out of reach, up to hipsReach: a rider stands up or sits down to
    // keep the pedals under the feet while the body sways.
    Vec3 hipsShift(0.0f);
    // Each pass takes the largest single pull, not the sum. With a reach of 0.8 and a target 0.9
    // away, need is 0.1 long. Moving the hips for one foot can put the other out of reach, hence
    // the second pass. Both share one budget: after a shift of 0.2 with hipsReach 0.3, the next
    // pull is cut to 0.1.
    for (int pass = 0; pass < 2; ++pass) {
        Vec3 pull(0.0f);
        for (size_t i = 0; i < std::size(kLimbs); ++i) {
            const Limb& l = kLimbs[i];
            const IKGoalState& g = ik.Goal(l.goal);
            if (!l.leg || g.positionWeight <= 0.0f) continue;
            const float reach = _reach[i];
            // The same weighted target TwoBone will aim for, so a half-weighted goal does not pull
            // the hips as far as a full one.
            const Vec3 target = LerpUnclamped(_solved.Position(l.end), goals[i], g.positionWeight);
            const Vec3 toTarget = target - _solved.Position(l.upper);
            const float d = Magnitude(toTarget);
            if (d > reach) {
                const Vec3 need = toTarget * ((d - reach) / d);
                if (SqrMagnitude(need) > SqrMagnitude(pull)) pull = need;
            }
        }
        if (SqrMagnitude(pull) == 0.0f) break;
        pull = ClampMagnitude(pull, std::max(0.0f, _ikSettings.hipsReach - Magnitude(hipsShift)));
        hipsShift += pull;
        _solved.MoveHips(pull);
    }

    // Legs first; then, for hands out of reach, the spine bends towards them (by up to
    // spineReach degrees) before the arms are solved.
    // The hints turn with the animated hips (from their rest).
    const Quat hipsTurn =
        posemath::Multiply(_animated.Rotation(HumanBone::Hips), Inverse(_skeleton->bones[0].restRotation));
    auto solve = [&](size_t i) {
        const Limb& l = kLimbs[i];
        const IKGoalState& g = ik.Goal(l.goal);
        if (g.positionWeight > 0.0f) {
            // The joint position comes from the animated pose, which knows nothing of the hips
            // shift, so the shift is added here.
            const Vec3 hint =
                _animated.Position(l.lower) +
                posemath::Rotate(hipsTurn,
                                 Mirror(l.leg ? _ikSettings.kneeHint : _ikSettings.elbowHint, l.left)) +
                hipsShift;
            HumanoidSolver::TwoBone(_solved, l.upper, l.lower, l.end, goals[i], hint, g.positionWeight);
        }
        // Must follow the position solve, which turns the upper and lower bones and carries the
        // end bone along. Setting the rotation afterwards leaves the hand or foot as the goal
        // asks.
        if (g.rotationWeight > 0.0f) {
            const Quat goal = posemath::Multiply(toModel, g.rotation);
            const Quat now = _solved.Rotation(l.end);
            _solved.SetRotation(l.end, g.rotationWeight >= 1.0f ? goal : Slerp(now, goal, g.rotationWeight));
        }
    };
    for (size_t i = 0; i < std::size(kLimbs); ++i) {
        if (kLimbs[i].leg) solve(i);
    }
    float bent = 0.0f;
    // The legs hang from the hips, so bending the spine leaves the solved feet in place. Up to
    // three passes run, because each turn only approximates the pull; they end early once no hand
    // is out of reach or the bend is used up.
    for (int pass = 0; pass < 3 && bent < _ikSettings.spineReach; ++pass) {
        Vec3 pull(0.0f), shoulders(0.0f);
        int pulling = 0;
        for (size_t i = 0; i < std::size(kLimbs); ++i) {
            const Limb& l = kLimbs[i];
            const IKGoalState& g = ik.Goal(l.goal);
            // Half of each upper arm position adds up to the midpoint between the shoulders. It is
            // summed before the weight check, so an arm without a goal still counts.
            shoulders += _solved.Position(l.upper) * (l.leg ? 0.0f : 0.5f);
            if (l.leg || g.positionWeight <= 0.0f) continue;
            const float reach = _reach[i];
            const Vec3 target = LerpUnclamped(_solved.Position(l.end), goals[i], g.positionWeight);
            const Vec3 toTarget = target - _solved.Position(l.upper);
            const float d = Magnitude(toTarget);
            if (d > reach) {
                pull += toTarget * ((d - reach) / d);
                ++pulling;
            }
        }
        if (pulling == 0) break;
        // The mean over the hands that are out of reach: needs of 0.1 and 0.3 in the same
        // direction give 0.2, while a hand within reach does not dilute the pull.
        pull /= static_cast<float>(pulling);
        const Vec3 pivot = _solved.Position(HumanBone::Spine);
        Quat turn = posemath::FromToRotation(shoulders - pivot, shoulders + pull - pivot);
        const float angle = Angle(Identity(), turn);
        // Spends only what is left of the bend. With spineReach 35, bent 30 and a turn of 10
        // degrees, the turn is scaled by 5 / 10 to 5 degrees, bent becomes 35 and the loop ends.
        // The loop condition keeps the remainder above zero, so angle is not zero in the division.
        if (angle > _ikSettings.spineReach - bent) turn = Slerp(Identity(), turn, (_ikSettings.spineReach - bent) / angle);
        bent += std::min(angle, _ikSettings.spineReach - bent);
        _solved.SetRotation(HumanBone::Spine, posemath::Multiply(turn, _solved.Rotation(HumanBone::Spine)));
    }
    for (size_t i = 0; i < std::size(kLimbs); ++i) {
        if (!kLimbs[i].leg) solve(i);
    }

    for (int i = 0; i < kHumanBoneCount; ++i) {
        const HumanBone b = static_cast<HumanBone>(i);
        Transform& t = _boneObjects[i]->transform;
        // Only the hips ever move from their rest offset, so most bones keep their position; the
        // rotation is written either way, so the bone still counts as written.
        const Vec3& position = _solved.LocalPosition(b);
        if (std::memcmp(&position, &t.LocalPosition(), sizeof(Vec3)) != 0) t.SetLocalPosition(position);
        t.SetLocalRotation(_solved.LocalRotation(b));
    }
    // Marked stale first, so that a body whose matrices nobody has asked for yet still gets
    // current ones on the first request.
    _skinStale = true;
    if (_skinWanted) UpdateSkin();
}

void Humanoid::SkinFromBones() const {
    const Transform& root = GetTransform();
    const Quat toModel = Inverse(root.Rotation());
    const Vec3 origin = root.Position();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const Transform& t = _boneObjects[i]->transform;
        // Reads the objects' world transforms and brings them into the model frame. _solved stays
        // as the last pass left it, so BonePosition and BoneRotation do not follow the objects
        // here.
        _skin[i] = BoneMatrix(toModel * (t.Position() - origin), toModel * t.Rotation()) * _inverseBind[i];
    }
    _skinStale = false;
}

void Humanoid::UpdateSkin() const {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const HumanBone b = static_cast<HumanBone>(i);
        _skin[i] = BoneMatrix(_solved.Position(b), _solved.Rotation(b)) * _inverseBind[i];
    }
    _skinStale = false;
}

const std::array<Mat4, kHumanBoneCount>& Humanoid::SkinMatrices() const {
    // Switches on the update in every later pass. Before the first pass nothing is stale and the
    // identity matrices from the constructor are returned.
    _skinWanted = true;
    if (_skinStale) UpdateSkin();
    return _skin;
}

Vec3 Humanoid::BonePosition(HumanBone bone) const {
    // Uses the root as it is now, so after a root move and before the next solve the result moves
    // with the body.
    return GetTransform().TransformPoint(_solved.Position(bone));
}

Quat Humanoid::BoneRotation(HumanBone bone) const {
    return GetTransform().Rotation() * _solved.Rotation(bone);
}

}  // namespace engine
