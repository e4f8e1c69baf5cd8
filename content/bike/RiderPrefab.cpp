#include "content/bike/RiderPrefab.h"

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/rider/Biker.h"

namespace Content {

using engine::HumanBone;
using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

Quat RiderFootFrame() {
    // Columns: local x to the model's left, local y forward, local z up.
    glm::mat3 m(Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    return glm::quat_cast(m);
}

std::shared_ptr<const engine::Skeleton> RiderSkeleton() {
    static const std::shared_ptr<const engine::Skeleton> s_skeleton = [] {
        auto s = std::make_shared<engine::Skeleton>();
        auto set = [&](HumanBone b, const Vec3& p) { (*s)[b].restPosition = p; };
        set(HumanBone::Hips, Vec3(0.0f, 0.97f, -0.27f));
        set(HumanBone::Spine, Vec3(0.0f, 0.11f, 0.0f));
        set(HumanBone::Chest, Vec3(0.0f, 0.17f, 0.0f));
        set(HumanBone::Neck, Vec3(0.0f, 0.22f, 0.0f));
        set(HumanBone::Head, Vec3(0.0f, 0.09f, 0.0f));
        const Quat foot = RiderFootFrame();
        for (float side : {-1.0f, 1.0f}) {
            const bool left = side < 0.0f;
            auto b = [left](HumanBone l, HumanBone r) { return left ? l : r; };
            set(b(HumanBone::LeftShoulder, HumanBone::RightShoulder), Vec3(side * 0.04f, 0.17f, 0.0f));
            set(b(HumanBone::LeftUpperArm, HumanBone::RightUpperArm), Vec3(side * 0.14f, 0.0f, 0.0f));
            set(b(HumanBone::LeftLowerArm, HumanBone::RightLowerArm), Vec3(0.0f, -0.29f, 0.0f));
            set(b(HumanBone::LeftHand, HumanBone::RightHand), Vec3(0.0f, -0.27f, 0.0f));
            set(b(HumanBone::LeftFingers, HumanBone::RightFingers), Vec3(0.0f, -0.08f, 0.0f));
            set(b(HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg), Vec3(side * 0.095f, -0.06f, 0.0f));
            set(b(HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg), Vec3(0.0f, -0.44f, 0.0f));
            set(b(HumanBone::LeftFoot, HumanBone::RightFoot), Vec3(0.0f, -0.43f, 0.0f));
            (*s)[b(HumanBone::LeftFoot, HumanBone::RightFoot)].restRotation = foot;
            // The toes sit forward and down of the ankle, given in the foot's own frame.
            set(b(HumanBone::LeftToes, HumanBone::RightToes), engine::Inverse(foot) * Vec3(0.0f, -0.06f, 0.13f));
        }
        return s;
    }();
    return s_skeleton;
}

namespace {

SceneObject& Part(SceneObject& parent, const char* name) {
    SceneObject* o = parent.FindChild(name);
    if (!o) throw engine::NotFoundError(engine::Format("The bike has no part \"{0}\" for the rider", name));
    return *o;
}

SceneObject& Child(SceneObject& parent, const char* name, const Vec3& position, const Quat& rotation,
                   const char* tag) {
    SceneObject& o = parent.CreateChild(name);
    o.transform.SetLocalPosition(position);
    o.transform.SetLocalRotation(rotation);
    o.SetLayer(parent.Layer());
    o.SetTag(tag);
    return o;
}

// One body of the ragdoll: the bone it rides on, the bone its joint hangs from (none for the
// hips), its mass, its capsule (radius; the length runs to `tip`, a point in the bone's frame, or
// along x for `across`), its joint's angular limits in degrees (x low..high, +-y, +-z) and the
// damper that holds back how fast the joint bends (N m s/rad, no spring: a limp body's tone).
struct RagdollPart {
    HumanBone bone;
    int parent;  // index in the table, -1 for the root
    float mass;
    float radius;
    HumanBone tip;
    float across;  // > 0: a capsule this long along x, centred on `lean` below the bone
    float lean;
    float lowX, highX, y, z;
    float damper;
};

// The rider's body as rigid bodies (kinematic while riding) on the bone objects, joined by joints
// with the angular ranges of a human body. The joint frames are the bones' rest frames (x right,
// y along the limb, z forward): bending an elbow forward or a hip up turns about -x, a knee
// backwards about +x. The chest, hands and feet ride on the spine's, the forearms' and the shins'
// bodies; the chest gets a box of its own, as it is tagged a limb.
// The limbs' spin limit holds in every part of a ragdoll's step. At 10 rad/s a rider thrown
// backwards by a branch across the chest whipped head and forearms round at over twice the speed
// the bike was left with; at 8 an odd tumble still pulled a joint 3 cm apart. The joints' dampers
// (the table) take the rest of such whips out: without them one crash in a thousand still pulled
// a joint 5 cm apart.
constexpr float kLimbMaxSpin = 7.0f;  // rad/s
constexpr int kRagdollJointPasses = 10;
// A body lying still before its respawn sleeps (its limbs are then left out of the step) once
// every limb has crept along slower than this for a while. A hand or forearm lying on the ground
// keeps wobbling on its joint at up to about 1.3 rad/s (a few centimetres a second) long after
// the body has stopped, so the turn allowed is the wider.
constexpr engine::RigidBody::Sleep kLimbSleep{0.2f, 1.5f, 0.3f};  // m/s, rad/s, s

void BuildRagdoll(const std::array<SceneObject*, engine::kHumanBoneCount>& bones, const engine::Skeleton& skeleton) {
    using B = HumanBone;
    static constexpr RagdollPart kParts[] = {
        {B::Hips, -1, 12.0f, 0.11f, B::Hips, 0.34f, -0.02f, 0, 0, 0, 0, 0.0f},
        {B::Spine, 0, 14.0f, 0.11f, B::Chest, 0.0f, 0.0f, -30.0f, 40.0f, 25.0f, 25.0f, 2.0f},
        {B::Head, 1, 5.0f, 0.11f, B::Head, 0.0f, 0.0f, -45.0f, 45.0f, 50.0f, 35.0f, 1.0f},
        {B::LeftUpperArm, 1, 2.5f, 0.05f, B::LeftLowerArm, 0.0f, 0.0f, -100.0f, 100.0f, 60.0f, 80.0f, 2.0f},
        {B::LeftLowerArm, 3, 2.0f, 0.045f, B::LeftHand, 0.0f, 0.0f, -145.0f, 5.0f, 60.0f, 10.0f, 0.5f},
        {B::RightUpperArm, 1, 2.5f, 0.05f, B::RightLowerArm, 0.0f, 0.0f, -100.0f, 100.0f, 60.0f, 80.0f, 2.0f},
        {B::RightLowerArm, 5, 2.0f, 0.045f, B::RightHand, 0.0f, 0.0f, -145.0f, 5.0f, 60.0f, 10.0f, 0.5f},
        {B::LeftUpperLeg, 0, 9.0f, 0.065f, B::LeftLowerLeg, 0.0f, 0.0f, -120.0f, 30.0f, 40.0f, 45.0f, 2.0f},
        {B::LeftLowerLeg, 7, 5.0f, 0.055f, B::LeftFoot, 0.0f, 0.0f, -5.0f, 145.0f, 15.0f, 5.0f, 2.0f},
        {B::RightUpperLeg, 0, 9.0f, 0.065f, B::RightLowerLeg, 0.0f, 0.0f, -120.0f, 30.0f, 40.0f, 45.0f, 2.0f},
        {B::RightLowerLeg, 9, 5.0f, 0.055f, B::RightFoot, 0.0f, 0.0f, -5.0f, 145.0f, 15.0f, 5.0f, 2.0f},
    };
    engine::RigidBody* bodies[std::size(kParts)] = {};
    for (size_t i = 0; i < std::size(kParts); ++i) {
        const RagdollPart& part = kParts[i];
        SceneObject& bone = *bones[engine::Index(part.bone)];
        // The body first, so the collider joins it rather than the body above.
        auto& body = bone.AddComponent<engine::RigidBody>();
        body.SetKinematic(true);
        auto& capsule = bone.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(part.radius);
        Vec3 centre;
        if (part.across > 0.0f) {
            capsule.SetDirection(0);
            capsule.SetHeight(part.across);
            centre = Vec3(0.0f, part.lean, 0.0f);
        } else if (part.tip == part.bone) {
            // The head: a ball a little above the neck's end.
            capsule.SetHeight(2.0f * part.radius + 0.04f);
            centre = Vec3(0.0f, 0.1f, 0.0f);
        } else {
            // A shin stops short of the ankle: the foot on its pedal comes within a few
            // centimetres of the ground on a hard landing, which is no crash.
            const float reach = part.tip == B::LeftFoot || part.tip == B::RightFoot ? 0.3f : 1.0f;
            // From joint to joint, the round ends within them (a knee does not stick out past
            // the thigh and the shin that meet there).
            const Vec3 tip = skeleton[part.tip].restPosition * reach;
            const float length = engine::Magnitude(tip);
            capsule.SetHeight(std::max(length, 2.0f * part.radius));
            centre = tip * 0.5f;
        }
        capsule.SetCenter(centre);
        body.SetMass(part.mass);
        // A fixed centre keeps the joints where they were built while the animation moves the
        // colliders that ride on a body (the chest on the spine).
        body.SetCenterOfMass(centre);
        body.SetAngularDrag(0.5f);
        // A limb turning faster drifts off its joint within a step (by w^2 r h^2: 2 cm at
        // 15 rad/s for a 0.2 m lever at 50 Hz) faster than the joints pull it back.
        body.SetMaxAngularVelocity(kLimbMaxSpin);
        body.SetDrag(0.05f);
        body.SetSleep(kLimbSleep);
        bodies[i] = &body;
    }
    // The chest, on the spine's body.
    auto& chest = bones[engine::Index(B::Chest)]->AddComponent<engine::BoxCollider>();
    chest.SetSize(Vec3(0.3f, 0.26f, 0.2f));
    chest.SetCenter(Vec3(0.0f, 0.1f, 0.0f));
    for (size_t i = 0; i < std::size(kParts); ++i) {
        const RagdollPart& part = kParts[i];
        if (part.parent < 0) continue;
        auto& joint = bones[engine::Index(part.bone)]->AddComponent<engine::ConfigurableJoint>();
        joint.SetConnectedBody(bodies[part.parent]);
        for (int axis = 0; axis < 3; ++axis) {
            joint.SetLinearMotion(axis, engine::JointMotion::Locked);
            joint.SetAngularMotion(axis, engine::JointMotion::Limited);
        }
        joint.SetLowAngularXLimit(engine::SoftJointLimit{part.lowX, 0.0f, 0.0f});
        joint.SetHighAngularXLimit(engine::SoftJointLimit{part.highX, 0.0f, 0.0f});
        joint.SetAngularYLimit(engine::SoftJointLimit{part.y, 0.0f, 0.0f});
        joint.SetAngularZLimit(engine::SoftJointLimit{part.z, 0.0f, 0.0f});
        // The world solves a tumbling ragdoll's step in quarter steps, which hold the chain
        // together with the world's own passes; forty would cost ten times the rest of the step.
        // Fewer pull a body lying still apart even in whole steps (7 passes: 2.9 cm).
        joint.SetSolverIterations(kRagdollJointPasses);
        // The joint bends against a damper and no spring: it keeps no pose, but an arm or the
        // head does not whip round on a body stopped short. Between the kinematic bodies of a
        // rider on the bike it does nothing.
        joint.SetAngularXDrive(engine::JointDrive{0.0f, part.damper});
        joint.SetAngularYZDrive(engine::JointDrive{0.0f, part.damper});
    }
}

}  // namespace

SceneObject& BuildRider(SceneObject& bike, std::shared_ptr<const engine::AnimatorController> controller,
                        std::shared_ptr<const engine::AnimationLibrary> clips, const RiderTuning& t) {
    SceneObject& steering = Part(Part(bike, "HeadTube"), "Steering");
    SceneObject& crank = Part(bike, "Crank");
    const float caster = -engine::EulerAngles(Part(bike, "HeadTube").transform.LocalRotation()).x;

    // Hands on the grips, wrists a little behind the bar; fingers forward round it.
    for (float side : {-1.0f, 1.0f}) {
        Child(steering, side < 0.0f ? "LHT" : "RHT", Vec3(side * 0.3f, 0.57f, -0.08f),
              engine::Euler(caster - 75.0f, 0.0f, 0.0f), side < 0.0f ? "LHT" : "RHT");
    }
    // Feet: the ankle above and behind the pedal axle, so the ball of the foot is on the pedal.
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0.0f;
        SceneObject& pedal = Part(crank, left ? "LeftPedal" : "RightPedal");
        SceneObject& rotator = Child(pedal, left ? "LFTRotator" : "RFTRotator", Vec3(side * 0.04f, 0.0f, 0.0f),
                                     engine::Identity(), left ? "LFTRotator" : "RFTRotator");
        Child(rotator, left ? "LFT" : "RFT", Vec3(0.0f, 0.08f, -0.07f), RiderFootFrame(), left ? "LFT" : "RFT");
    }

    SceneObject& rider = bike.CreateChild("Rider");
    rider.SetTag("Rider");
    rider.SetLayer(bike.Layer());
    const std::shared_ptr<const engine::Skeleton> skeleton = RiderSkeleton();
    const auto bones = engine::Humanoid::CreateBones(rider, *skeleton);
    const int limbLayer = engine::PhysicsLayers::Instance().Add("RagdollColliders");
    for (int i = 0; i < engine::kHumanBoneCount; ++i) {
        const HumanBone b = static_cast<HumanBone>(i);
        SceneObject* bone = bones[i];
        bone->SetLayer(limbLayer);
        switch (b) {
            case HumanBone::LeftFoot:
            case HumanBone::RightFoot: bone->SetTag("Feet"); break;
            case HumanBone::LeftFingers:
            case HumanBone::RightFingers: bone->SetTag("Fingers"); break;
            case HumanBone::LeftShoulder:
            case HumanBone::RightShoulder:
            case HumanBone::Neck:
            case HumanBone::LeftToes:
            case HumanBone::RightToes: break;
            default: bone->SetTag("RagdollLimbs"); break;
        }
    }
    BuildRagdoll(bones, *skeleton);
    rider.AddComponent<engine::Animator>(std::move(controller));
    rider.AddComponent<engine::Humanoid>(skeleton, std::move(clips));
    auto& biker = rider.AddComponent<Scripts::Rider::Biker>();
    biker.LowRPM = t.lowRpm;
    biker.HighRPM = t.highRpm;
    biker.HeadWeight = t.headWeight;
    biker.SpineWeight = t.spineWeight;
    biker.SteerWeight = t.steerWeight;
    biker.LookVelocityClamp = t.lookVelocityClamp;
    Scripts::Rider::JointSpringSettings& spring = biker.riderSpring.settings;
    spring.linearHz = t.springLinearHz;
    spring.linearDamping = t.springLinearDamping;
    spring.angularHz = t.springAngularHz;
    spring.angularDamping = t.springAngularDamping;
    spring.limit = t.springLimit;
    spring.preloadLimit = 0.5f * t.springLimit;
    spring.angleLimit = t.springAngleLimit;
    spring.CoM = t.springCoM;
    return rider;
}

}  // namespace Content
