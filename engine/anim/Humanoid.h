#pragma once

#include <array>
#include <memory>
#include <unordered_map>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/HumanoidIK.h"
#include "engine/anim/Skeleton.h"
#include "engine/scene/Component.h"

namespace engine {

class Animator;
struct AnimatorState;
class SceneObject;

// Where the IK pass bends knees and elbows: offsets in the model frame from the animated joint
// (x for the right side, mirrored for the left), towards which the joint is pulled.
struct HumanoidIKSettings {
    Vec3 kneeHint{0.06f, 0.0f, 0.5f};      // ahead of the knee, a little outwards (m)
    Vec3 elbowHint{0.45f, -0.25f, -0.2f};  // out, down and back from the elbow (m)
    // How far the IK may move the hips so both feet reach their goals (m).
    float hipsReach = 0.3f;
    // How far the IK may bend the spine so both hands reach theirs (degrees).
    float spineReach = 35.0f;
};

// The four limbs the IK solves, in the order it solves them: the goal, the chain's three bones,
// the side and whether it is a leg.
struct HumanoidLimb {
    IKGoal goal;
    HumanBone upper, lower, end;
    bool left, leg;
};
inline constexpr HumanoidLimb kHumanoidLimbs[] = {
    {IKGoal::LeftFoot, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, true, true},
    {IKGoal::RightFoot, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, false,
     true},
    {IKGoal::LeftHand, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand, true, false},
    {IKGoal::RightHand, HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand, false,
     false},
};

// The humanoid body of an animator: its skeleton, the clips and blends its states name, and the
// bone objects under its own object (one child chain per bone, named after the bones).
//
// It installs two stages on the Animator on its object: after the state machines it samples every
// layer's state (and the blend into the next one), mixes the layers by their weights and masks and
// hands the IK pass the animated limb goals; after the IK pass callbacks it solves the look-at and
// the four limb goals, writes the bones to their objects and works out the skinning matrices.
class Humanoid : public CopyableComponent<Humanoid> {
public:
    Humanoid(std::shared_ptr<const Skeleton> skeleton, std::shared_ptr<const AnimationLibrary> library,
             HumanoidIKSettings ik = {});

    // After every frame (with the visuals): when something moved the body's root after the IK
    // pass (the rider's body placement can, after the frame's routines), the IK is solved again
    // from the same goals, so the drawn hands and feet stay on theirs. With the animator off the
    // bones belong to someone else (a ragdoll): the skin follows the bone objects instead.
    uint8_t LoopHooks() const override { return kAfterFrameHook; }

    // Creates the bone objects under `root` in their rest pose (the Humanoid finds them there).
    static std::array<SceneObject*, kHumanBoneCount> CreateBones(SceneObject& root, const Skeleton& skeleton);

    const Skeleton& GetSkeleton() const { return *_skeleton; }
    const AnimationLibrary& Library() const { return *_library; }
    HumanoidIKSettings& IKSettings() { return _ikSettings; }

    SceneObject* BoneObject(HumanBone bone) const { return _boneObjects[Index(bone)]; }
    // The bone after the last IK pass, in the world.
    Vec3 BonePosition(HumanBone bone) const;
    Quat BoneRotation(HumanBone bone) const;
    // The pose of the last pass in the model frame: animated (before IK) and final.
    const ModelPose& AnimatedPose() const { return _animated; }
    const ModelPose& SolvedPose() const { return _solved; }
    // Model-frame bone matrices times the inverse bind matrices, for the skinned mesh. Worked out
    // with every pass once something has asked for them (a skinned mesh keeps the array's address
    // and reads it each frame); until then only on asking, so a body nobody draws skips them.
    const std::array<Mat4, kHumanBoneCount>& SkinMatrices() const;

    // Off, the stages do nothing. They do nothing during a physics step either: a fixed-step
    // animator's step only advances the states, and the frame evaluates the pose.
    void SetEvaluating(bool evaluating) { _evaluating = evaluating; }
    // Evaluates and solves now, during a physics step too (for readings of the step's state).
    void EvaluateNow(Animator& animator);

protected:
    void OnCreate() override;
    void OnAfterFrame() override;
    // The skin from where the bone objects are now (something else moves them: a ragdoll).
    void SkinFromBones() const;

private:
    void EvaluatePose(Animator& animator);
    void SolveIK(Animator& animator);
    int MotionOf(const AnimatorState* state);
    bool Evaluating() const;
    void SampleLayer(Animator& animator, int layer, Pose& out);
    void UpdateSkin() const;

    std::shared_ptr<const Skeleton> _skeleton;
    std::shared_ptr<const AnimationLibrary> _library;
    HumanoidIKSettings _ikSettings;
    std::array<SceneObject*, kHumanBoneCount> _boneObjects{};
    std::array<Mat4, kHumanBoneCount> _inverseBind{};
    mutable std::array<Mat4, kHumanBoneCount> _skin{};
    mutable bool _skinWanted = false;
    mutable bool _skinStale = false;
    std::unordered_map<const AnimatorState*, int> _motions;
    Pose _pose, _scratch, _layerPose;
    ModelPose _animated, _solved;
    std::array<float, 4> _reach{};  // each limb's reach (a hair short of straight), in the IK's order
    Animator* _animator = nullptr;
    bool _evaluating = true;
    bool _forced = false;
    bool _solvedOnce = false;
    Vec3 _solvedRootPosition{0.0f};
    Quat _solvedRootRotation{1, 0, 0, 0};
};

}  // namespace engine
