#include "engine/anim/HumanoidSolver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/PoseMath.h"

namespace engine::HumanoidSolver {

void TwoBone(ModelPose& pose, HumanBone upper, HumanBone lower, HumanBone end, const Vec3& target, const Vec3& hint,
             float weight) {
    if (weight <= 0.0f) return;
    const Vec3 a = pose.Position(upper);
    const Vec3 b = pose.Position(lower);
    const Vec3 c = pose.Position(end);
    const Vec3 t = weight >= 1.0f ? target : LerpUnclamped(c, target, weight);
    const float la = Magnitude(b - a), lb = Magnitude(c - b);
    if (la < 1e-5f || lb < 1e-5f) return;

    Vec3 toTarget = t - a;
    float d = Magnitude(toTarget);
    const Vec3 dir = d > 1e-6f ? toTarget / d : Normalized(c - a);
    // Inside the reachable shell, with a hair of slack so the joint never locks straight (where the
    // bend direction would be undefined from one frame to the next).
    d = std::clamp(d, std::fabs(la - lb) + 1e-4f, la + lb - 1e-4f);

    // Bend plane: the part of the hint perpendicular to the root-target line. Without a usable
    // hint, the joint's present side.
    Vec3 side = hint - a;
    side -= dir * Dot(side, dir);
    if (SqrMagnitude(side) < 1e-10f) {
        side = b - a;
        side -= dir * Dot(side, dir);
    }
    side = Normalized(side);
    if (SqrMagnitude(side) < 0.5f) return;

    // Law of cosines: the angle at the root between the target line and the upper segment.
    const float cosA = std::clamp((la * la + d * d - lb * lb) / (2.0f * la * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    const Vec3 joint = a + dir * (la * cosA) + side * (la * sinA);

    pose.SetRotation(upper,
                     posemath::Multiply(posemath::FromToRotation(b - a, joint - a), pose.Rotation(upper)));
    const Vec3 c1 = pose.Position(end), b1 = pose.Position(lower);
    pose.SetRotation(lower, posemath::Multiply(posemath::FromToRotation(c1 - b1, (a + dir * d) - b1),
                                               pose.Rotation(lower)));
}

void LookAt(ModelPose& pose, const LookAtState& look, const Vec3& target) {
    if (look.weight <= 0.0f) return;
    const Vec3 head = pose.Position(HumanBone::Head);
    const Vec3 forward0 = posemath::Rotate(pose.Rotation(HumanBone::Head), kForward);
    Vec3 goal = Normalized(target - head);
    if (SqrMagnitude(goal) < 0.5f) return;
    const float limit = (1.0f - look.clampWeight) * 180.0f;
    const float angle = Angle(forward0, goal);
    if (angle > limit && angle > 1e-3f) goal = Normalized(SlerpVector(forward0, goal, limit / angle));

    // Each bone turns the head's forward axis its share of the way still left, so the shares
    // compose: with full weights the head ends on the goal whatever the lower bones took.
    struct Share {
        HumanBone bone;
        float share;
    };
    const Share shares[] = {
        {HumanBone::Spine, 0.3f * look.bodyWeight},
        {HumanBone::Chest, 0.4f * look.bodyWeight},
        {HumanBone::Neck, 0.5f * look.headWeight},
        {HumanBone::Head, look.headWeight},
    };
    for (const Share& s : shares) {
        const float w = s.share * look.weight;
        if (w <= 0.0f) continue;
        const Vec3 forward = posemath::Rotate(pose.Rotation(HumanBone::Head), kForward);
        const Quat turn = Slerp(Identity(), posemath::FromToRotation(forward, goal), w);
        pose.SetRotation(s.bone, posemath::Multiply(turn, pose.Rotation(s.bone)));
    }
}

}  // namespace engine::HumanoidSolver
