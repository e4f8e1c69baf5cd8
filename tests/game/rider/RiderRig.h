#pragma once

// The bike rig with the rider's parts at hand: its controller, its humanoid body, and the
// readings the rider tests assert on.

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/vehicle/SimWheel.h"
#include "game/rider/Biker.h"
#include "game/vehicle/Crank.h"
#include "tests/game/vehicle/BikeRig.h"

namespace riderrig {

struct RiderRig : bikerig::BikeRig {
    explicit RiderRig(const std::string& ground = "flat", float forwardOffset = 0.0f)
        : bikerig::BikeRig(ground, forwardOffset) {
        rider = root->FindChild("Rider");
        biker = rider->GetComponent<Scripts::Rider::Biker>();
        humanoid = rider->GetComponent<engine::Humanoid>();
        animator = rider->GetComponent<engine::Animator>();
    }

    // The jump action's interaction: a quick tap, then a press held past 0.75 s and released.
    void Hop(float hold = 0.9f) {
        JumpButton(true);
        Step(3);
        JumpButton(false);
        Step(3);
        JumpButton(true);
        Run(hold);
        JumpButton(false);
    }

    // Lowest point of a tyre above the flat ground (y = 0).
    float Clearance() const {
        float lowest = 1e9f;
        for (const engine::SimWheel* w : {bike->FrontWheel, bike->RearWheel})
            lowest = std::min(lowest, w->WheelCenter().y - w->Radius());
        return lowest;
    }

    // Whether a knee or elbow has folded the wrong way: the joint must sit on its hint's side of
    // the line from the limb's root to its end (ahead for knees; out, down and back for elbows).
    bool JointInverted(engine::HumanBone upper, engine::HumanBone lower, engine::HumanBone end, bool left,
                       bool leg) const {
        const engine::ModelPose& p = humanoid->SolvedPose();
        const engine::Vec3 a = p.Position(upper), b = p.Position(lower), c = p.Position(end);
        const engine::Vec3 line = engine::Normalized(c - a);
        engine::Vec3 bend = (b - a) - line * engine::Dot(b - a, line);
        engine::Vec3 hint = leg ? humanoid->IKSettings().kneeHint : humanoid->IKSettings().elbowHint;
        if (left) hint.x = -hint.x;
        hint = engine::Rotate(p.Rotation(engine::HumanBone::Hips), hint);
        return engine::Dot(bend, hint - line * engine::Dot(hint, line)) < 0.0f;
    }
    bool AnyJointInverted() const {
        using engine::HumanBone;
        return JointInverted(HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, true, true) ||
               JointInverted(HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, false, true) ||
               JointInverted(HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand, true, false) ||
               JointInverted(HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand, false, false);
    }

    engine::SceneObject* rider = nullptr;
    Scripts::Rider::Biker* biker = nullptr;
    engine::Humanoid* humanoid = nullptr;
    engine::Animator* animator = nullptr;
};

}  // namespace riderrig
