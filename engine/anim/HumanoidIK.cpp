/*
 * Holds the limb and look-at goals between the animator's stages, limiting look-at weights to 0..1
 * and keeping animated goals apart from those the callbacks may override.
 */
#include "engine/anim/HumanoidIK.h"

namespace engine {

void HumanoidIK::SetAnimatedGoal(IKGoal goal, const Vec3& position, const Quat& rotation) {
    IKGoalState& a = _animated[Index(goal)];
    a.position = position;
    a.rotation = rotation;
}

void HumanoidIK::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                 float clampWeight) {
    _lookAt.weight = Clamp01(weight);
    _lookAt.bodyWeight = Clamp01(bodyWeight);
    _lookAt.headWeight = Clamp01(headWeight);
    _lookAt.eyesWeight = Clamp01(eyesWeight);
    _lookAt.clampWeight = Clamp01(clampWeight);
}

void HumanoidIK::BeginPass() {
    for (int i = 0; i < kIKGoalCount; ++i) {
        // Copied field by field: assigning the whole state would also replace the goal's weights
        // with those in _animated, which SetAnimatedGoal leaves at zero.
        _goals[i].position = _animated[i].position;
        _goals[i].rotation = _animated[i].rotation;
    }
}

}  // namespace engine
