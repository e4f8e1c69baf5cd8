#pragma once

#include "engine/anim/HumanoidIK.h"
#include "engine/anim/Skeleton.h"

namespace engine {

// The analytic solvers of the humanoid IK pass, working on a pose in the model frame.
namespace HumanoidSolver {

// Turns upper and lower (two bones of a chain ending at `end`) so that `end` reaches `target`, the
// middle joint bending towards `hint`: the joint stays on the hint's side of the line from the root
// to the target, so a knee or elbow never folds backwards. A target out of reach straightens the
// chain towards it; one too close folds it as far as its segments allow. `weight` 0..1 blends the
// target from where the end is now.
void TwoBone(ModelPose& pose, HumanBone upper, HumanBone lower, HumanBone end, const Vec3& target, const Vec3& hint,
             float weight);

// Turns the spine, chest, neck and head so the head's forward axis points at `target`: the body
// share (bodyWeight) goes to the spine and chest, the rest to the neck and head (headWeight). The
// turn is limited to (1 - clampWeight) x 180 degrees from the animated look, and `weight` scales it.
void LookAt(ModelPose& pose, const LookAtState& look, const Vec3& target);

}  // namespace HumanoidSolver

}  // namespace engine
