#include "content/bike/RiderPrefab.h"

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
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
