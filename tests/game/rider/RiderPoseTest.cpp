// The rider's solved pose against a plain evaluation of the same solve: every bone worked out from
// the hips down on every read (no kept values, no stale marks) with glm's own operators, through
// pedalling, weaving and leaning, a preloaded hop, the air pose and the head's look. Whatever
// the humanoid does to solve faster, it must land every bone where this does.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/anim/HumanoidSolver.h"
#include "engine/scene/SceneObject.h"
#include "tests/game/rider/RiderRig.h"

namespace {

using engine::HumanBone;
using engine::IKGoal;
using engine::Quat;
using engine::Vec3;
using riderrig::RiderRig;

// Solves the rider's pose a second time in the simplest way and measures how far the humanoid's
// own result lies from it. PlainPose stores only local values, so a change to one bone shows in
// its descendants at the next read. TwoBone and LookAt change a pose through SetRotation, and
// Solve runs them in a fixed order, since each stage moves the joints that the next one starts
// from. The test hooks a check into the rig's stepping, rides through several phases and keeps the
// worst gap found.
constexpr int kBones = engine::kHumanBoneCount;

// Local rotations and offsets; model-frame values walked from the hips on every read.
struct PlainPose {
    std::array<Vec3, kBones> localPosition{};
    std::array<Quat, kBones> local{};

    // Multiplies the local rotations from the root down to this bone. A negative parent index
    // marks the root and ends the recursion.
    Quat Rotation(HumanBone b) const {
        const int p = engine::kHumanBoneParents[engine::Index(b)];
        const Quat& own = local[engine::Index(b)];
        return p < 0 ? own : Rotation(static_cast<HumanBone>(p)) * own;
    }
    // A bone's offset is given in its parent's frame, so it is turned by the parent's model
    // rotation before being added to the parent's position.
    Vec3 Position(HumanBone b) const {
        const int p = engine::kHumanBoneParents[engine::Index(b)];
        const Vec3& own = localPosition[engine::Index(b)];
        if (p < 0) return own;
        const HumanBone parent = static_cast<HumanBone>(p);
        return Position(parent) + Rotation(parent) * own;
    }
    // Takes a model-frame rotation and divides out the parent's, leaving the local part to store.
    // Descendants keep their local values and so swing along, which is why callers set a parent
    // before its child. Normalizing stops rounding from building up over repeated turns.
    void SetRotation(HumanBone b, const Quat& model) {
        const int p = engine::kHumanBoneParents[engine::Index(b)];
        local[engine::Index(b)] =
            engine::Normalize(p < 0 ? model : engine::Inverse(Rotation(static_cast<HumanBone>(p))) * model);
    }
};

// Bends a two-segment limb so that its end meets the target, with the middle joint on the side of
// the hint. The segment lengths stay fixed; only the two upper rotations change.
void TwoBone(PlainPose& pose, HumanBone upper, HumanBone lower, HumanBone end, const Vec3& target,
             const Vec3& hint, float weight) {
    using namespace engine;
    if (weight <= 0.0f) return;
    const Vec3 a = pose.Position(upper), b = pose.Position(lower), c = pose.Position(end);
    // A partial weight moves the target itself: at 0.5 the limb is solved for the point halfway
    // between its present end and the goal.
    const Vec3 t = weight >= 1.0f ? target : c + (target - c) * weight;
    const float la = glm::length(b - a), lb = glm::length(c - b);
    // The cosine below divides by the upper length, and a segment without length has no direction
    // to turn.
    if (la < 1e-5f || lb < 1e-5f) return;
    float d = glm::length(t - a);
    // A target on top of the upper joint gives no direction, so the limb's present one is used.
    const Vec3 dir = d > 1e-6f ? (t - a) / d : Normalized(c - a);
    // Keeps the distance within what a triangle with these sides allows. With two segments of 0.4
    // it stays between 0.0001 and 0.7999, so a target out of reach gives an almost straight limb.
    d = std::clamp(d, std::fabs(la - lb) + 1e-4f, la + lb - 1e-4f);
    Vec3 side = hint - a;
    // Only the part of the hint square to the limb's line decides the bending side. If the hint
    // lies on that line, the present bend is used instead.
    side -= dir * glm::dot(side, dir);
    if (glm::dot(side, side) < 1e-10f) side = (b - a) - dir * glm::dot(b - a, dir);
    side = Normalized(side);
    if (glm::dot(side, side) < 0.5f) return;
    // The law of cosines gives the angle at the upper joint. With both segments and the distance
    // at 0.4 the cosine is 0.5, so the middle joint sits 0.2 along the line and about 0.346 to the
    // side.
    const float cosA = std::clamp((la * la + d * d - lb * lb) / (2.0f * la * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    const Vec3 joint = a + dir * (la * cosA) + side * (la * sinA);
    pose.SetRotation(upper, FromToRotation(b - a, joint - a) * pose.Rotation(upper));
    // Read again because turning the upper bone has just carried the lower joint and the end with
    // it.
    const Vec3 c1 = pose.Position(end), b1 = pose.Position(lower);
    // Aims at the clamped distance along the line, not at the raw target, to agree with the
    // triangle solved above.
    pose.SetRotation(lower, FromToRotation(c1 - b1, (a + dir * d) - b1) * pose.Rotation(lower));
}

void LookAt(PlainPose& pose, const engine::LookAtState& look, const Vec3& target) {
    using namespace engine;
    if (look.weight <= 0.0f) return;
    const Vec3 forward0 = pose.Rotation(HumanBone::Head) * kForward;
    Vec3 goal = Normalized(target - pose.Position(HumanBone::Head));
    if (glm::dot(goal, goal) < 0.5f) return;
    // The limit is in degrees: a clamp weight of 0 allows 180, 0.5 allows 90 and 1 allows no turn
    // at all.
    const float limit = (1.0f - look.clampWeight) * 180.0f;
    const float angle = Angle(forward0, goal);
    // A goal beyond the limit is drawn back along the arc. With a limit of 90 and an angle of 120
    // it goes three quarters of the way.
    if (angle > limit && angle > 1e-3f) goal = Normalized(SlerpVector(forward0, goal, limit / angle));
    // Each share applies to the turn still left when its bone comes up, so the order matters. With
    // all weights at 1 the spine leaves 0.7 of the turn, the chest 0.42, the neck 0.21, and the
    // head takes the rest.
    const std::pair<HumanBone, float> shares[] = {{HumanBone::Spine, 0.3f * look.bodyWeight},
                                                  {HumanBone::Chest, 0.4f * look.bodyWeight},
                                                  {HumanBone::Neck, 0.5f * look.headWeight},
                                                  {HumanBone::Head, look.headWeight}};
    for (const auto& [bone, share] : shares) {
        const float w = share * look.weight;
        if (w <= 0.0f) continue;
        // Read inside the loop because the bone turned before has already brought the head part of
        // the way.
        const Vec3 forward = pose.Rotation(HumanBone::Head) * kForward;
        pose.SetRotation(bone, Slerp(Identity(), FromToRotation(forward, goal), w) * pose.Rotation(bone));
    }
}

using Limb = engine::HumanoidLimb;
constexpr const auto& kLimbs = engine::kHumanoidLimbs;

// The humanoid's IK solve, written out plainly: from the animated pose and the goals of the last
// pass, the look-at, the hips following feet out of reach, the legs, the spine bending towards
// hands out of reach, the arms.
PlainPose Solve(engine::Humanoid& humanoid, const engine::HumanoidIK& ik, const Vec3& rootPosition,
                const Quat& rootRotation) {
    using namespace engine;
    const ModelPose& animated = humanoid.AnimatedPose();
    const Skeleton& skeleton = humanoid.GetSkeleton();
    const HumanoidIKSettings settings = humanoid.IKSettings();
    PlainPose pose, start;
    for (int i = 0; i < kBones; ++i) {
        pose.localPosition[i] = animated.LocalPosition(static_cast<HumanBone>(i));
        pose.local[i] = animated.LocalRotation(static_cast<HumanBone>(i));
    }
    // The untouched animated pose is kept because the knee and elbow hints are measured from it,
    // not from joints the look-at or the spine has moved.
    start = pose;
    const Quat toModel = Inverse(rootRotation);
    // Goals are given in world space while the pose is in the model's frame, so each goal passes
    // through here first.
    auto model = [&](const Vec3& world) { return toModel * (world - rootPosition); };
    // Slightly less than the full length, so that a limb at its limit keeps a small bend: two
    // segments of 0.45 reach 0.8955.
    auto reach = [&](const Limb& l) {
        return 0.995f * (skeleton.SegmentLength(l.lower) + skeleton.SegmentLength(l.end));
    };
    // Comes first because it can turn the spine and chest, which carry the shoulders the arms are
    // solved from.
    LookAt(pose, ik.LookAt(), model(ik.LookAt().position));

    Vec3 hipsShift(0.0f);
    for (int pass = 0; pass < 2; ++pass) {
        Vec3 pull(0.0f);
        for (const Limb& l : kLimbs) {
            const IKGoalState& g = ik.Goal(l.goal);
            if (!l.leg || g.positionWeight <= 0.0f) continue;
            const Vec3 end = pose.Position(l.end);
            const Vec3 toTarget = end + (model(g.position) - end) * g.positionWeight - pose.Position(l.upper);
            const float d = glm::length(toTarget);
            // The shortfall points at the target and is as long as the missing distance: 0.1 for a
            // target 1.0 away with a reach of 0.9. The longer of the legs' shortfalls wins; they
            // are not added up.
            if (d > reach(l) && glm::length(toTarget * ((d - reach(l)) / d)) > glm::length(pull)) {
                pull = toTarget * ((d - reach(l)) / d);
            }
        }
        if (glm::length(pull) == 0.0f) break;
        // Both passes draw on one allowance. With a hips reach of 0.15, a first pull of 0.1 leaves
        // 0.05 for the second.
        pull = ClampMagnitude(pull, std::max(0.0f, settings.hipsReach - glm::length(hipsShift)));
        hipsShift += pull;
        // The hips have no parent, so their local position is their model position and moving it
        // takes the whole body along.
        pose.localPosition[0] += pull;
    }

    // How far the animation has turned the hips from their rest rotation; the hints are turned by
    // it so that they follow the body.
    const Quat hipsTurn = start.Rotation(HumanBone::Hips) * Inverse(skeleton.bones[0].restRotation);
    auto solve = [&](const Limb& l) {
        const IKGoalState& g = ik.Goal(l.goal);
        if (g.positionWeight > 0.0f) {
            Vec3 hint = l.leg ? settings.kneeHint : settings.elbowHint;
            // One hint serves both sides, mirrored in x for the left limbs.
            if (l.left) hint.x = -hint.x;
            TwoBone(pose, l.upper, l.lower, l.end, model(g.position),
                    start.Position(l.lower) + hipsTurn * hint + hipsShift, g.positionWeight);
        }
        // Set after the position solve, which turns the bones above the end and would otherwise
        // carry this rotation away.
        if (g.rotationWeight > 0.0f) {
            const Quat goal = toModel * g.rotation;
            pose.SetRotation(
                l.end, g.rotationWeight >= 1.0f ? goal : Slerp(pose.Rotation(l.end), goal, g.rotationWeight));
        }
    };
    // The legs wait until the hips have settled, since a later shift would pull solved feet off
    // their goals.
    for (const Limb& l : kLimbs) {
        if (l.leg) solve(l);
    }
    float bent = 0.0f;
    for (int pass = 0; pass < 3 && bent < settings.spineReach; ++pass) {
        Vec3 pull(0.0f), shoulders(0.0f);
        int pulling = 0;
        for (const Limb& l : kLimbs) {
            if (l.leg) continue;
            // Half of each upper arm position adds up to the midpoint between the shoulders. It is
            // summed before the weight check so that an arm without a goal still counts.
            shoulders += pose.Position(l.upper) * 0.5f;
            const IKGoalState& g = ik.Goal(l.goal);
            if (g.positionWeight <= 0.0f) continue;
            const Vec3 end = pose.Position(l.end);
            const Vec3 toTarget = end + (model(g.position) - end) * g.positionWeight - pose.Position(l.upper);
            const float d = glm::length(toTarget);
            if (d > reach(l)) {
                pull += toTarget * ((d - reach(l)) / d);
                ++pulling;
            }
        }
        if (pulling == 0) break;
        // The average of the arms that fall short, so two hands pulling in opposite directions
        // cancel out instead of bending the spine.
        pull /= static_cast<float>(pulling);
        const Vec3 pivot = pose.Position(HumanBone::Spine);
        // Turns about the spine's own joint, swinging the shoulders' midpoint towards where the
        // pull would put it.
        Quat turn = FromToRotation(shoulders - pivot, shoulders + pull - pivot);
        const float angle = Angle(Identity(), turn);
        const float left = settings.spineReach - bent;
        // Cuts the turn to what is left of the allowance shared by the three passes: with 10
        // degrees left, a turn of 25 is taken at 0.4.
        if (angle > left) turn = Slerp(Identity(), turn, left / angle);
        bent += std::min(angle, left);
        pose.SetRotation(HumanBone::Spine, turn * pose.Rotation(HumanBone::Spine));
    }
    // The arms come last because the spine bend has moved their shoulders.
    for (const Limb& l : kLimbs) {
        if (!l.leg) solve(l);
    }
    return pose;
}

// The larger of the two rotations' component differences, either sign of the second.
float RotationGap(const Quat& a, const Quat& b) {
    // A quaternion and its negation are the same rotation, so comparing one sign alone could show
    // a gap of 2 between equal rotations.
    float same = 0.0f, flipped = 0.0f;
    for (int i = 0; i < 4; ++i) {
        same = std::max(same, std::fabs(a[i] - b[i]));
        flipped = std::max(flipped, std::fabs(a[i] + b[i]));
    }
    return std::min(same, flipped);
}

TEST(RiderPose, EveryBoneLandsWhereAPlainEvaluationOfTheSolvePutsItThroughTheRide) {
    RiderRig rig("flat");
    rig.Run(0.5f);
    float worstPosition = 0.0f, worstRotation = 0.0f;
    int samples = 0, airSamples = 0, preloadSamples = 0, lookSamples = 0, hipsMoved = 0;
    std::string worstBone;
    auto check = [&] {
        // A solve now, from the bodies where they are, so the root it used is the root here.
        rig.biker->SolveNow();
        const engine::Transform& root = rig.humanoid->GetTransform();
        const engine::HumanoidIK& ik = rig.animator->IK();
        const PlainPose plain = Solve(*rig.humanoid, ik, root.Position(), root.Rotation());
        const engine::ModelPose& solved = rig.humanoid->SolvedPose();
        for (int i = 0; i < kBones; ++i) {
            const HumanBone b = static_cast<HumanBone>(i);
            const Vec3 world = root.TransformPoint(plain.Position(b));
            const Quat worldRotation = root.Rotation() * plain.Rotation(b);
            const engine::Transform& bone = rig.humanoid->BoneObject(b)->transform;
            // Compares the bone objects in the world as well as the solver's own pose, so a fault
            // in writing the pose out to the scene shows up too.
            const float gaps[] = {glm::length(bone.Position() - world),
                                  glm::length(solved.Position(b) - plain.Position(b))};
            const float turns[] = {RotationGap(bone.Rotation(), worldRotation),
                                   RotationGap(solved.Rotation(b), plain.Rotation(b))};
            for (float g : gaps) {
                // The name must be taken before the next line raises the maximum, or the
                // comparison would never be true.
                if (g > worstPosition) worstBone = std::string(engine::HumanBoneName(b));
                worstPosition = std::max(worstPosition, g);
            }
            for (float t : turns) worstRotation = std::max(worstRotation, t);
        }
        ++samples;
        if (rig.Status() == 0) ++airSamples;
        if (rig.animator->GetBool("PreloadHop")) ++preloadSamples;
        if (ik.LookAt().weight > 0.0f) ++lookSamples;
        // A solved hips position that differs from the animated one means a foot out of reach
        // pulled the hips. This count is only printed, not required.
        if (rig.humanoid->AnimatedPose().LocalPosition(HumanBone::Hips) !=
            solved.LocalPosition(HumanBone::Hips)) {
            ++hipsMoved;
        }
    };
    // Hooked in after the first half second, so the rig's settling is not sampled.
    rig.onStep = check;
    rig.Pedal(0.8f);
    for (int i = 0; i < 15; ++i) {  // pedalling up to speed, weaving and leaning into the turns
        // Fifteen stretches of 0.2 s, with the sine advancing 0.9 radians each time, make about
        // two full weaves in 3 s.
        rig.Steer(0.6f * std::sin(static_cast<float>(i) * 0.9f));
        rig.Run(0.2f);
    }
    rig.Steer(0.0f);
    rig.Pedal(0.3f);
    rig.Hop(0.9f);  // crouched on the preload, then the lift and the air pose
    rig.Run(1.5f);
    rig.Pedal(-1.0f);  // braking to a standstill, a foot put down
    rig.Run(3.0f);
    // The callback refers to local variables that are destroyed before the rig, so it is taken off
    // while they still exist.
    rig.onStep = nullptr;

    std::printf(
        "rider pose: %d samples (%d in the air, %d preloaded, %d looking, %d with the hips moved); "
        "worst gap %.2g m (%s), %.2g in rotation\n",
        samples, airSamples, preloadSamples, lookSamples, hipsMoved, worstPosition, worstBone.c_str(),
        worstRotation);
    // A hundredth of a millimetre leaves room for rounding, since the two solves need not do their
    // arithmetic in the same order.
    EXPECT_LE(worstPosition, 1e-5f);
    EXPECT_LE(worstRotation, 1e-5f);
    // Without these counts a ride that never left the ground, crouched or looked anywhere would
    // pass while leaving those parts of the solve untried.
    EXPECT_GT(airSamples, 0);
    EXPECT_GT(preloadSamples, 0);
    EXPECT_GT(lookSamples, 0);
}

}  // namespace
