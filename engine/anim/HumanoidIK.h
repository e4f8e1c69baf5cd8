#pragma once

#include <array>

#include "engine/core/Math.h"

namespace engine {

enum class IKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
inline constexpr int kIKGoalCount = 4;

struct IKGoalState {
    Vec3 position{0.0f};      // world space
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0.0f;  // 0 = animated pose, 1 = the limb ends at `position`
    float rotationWeight = 0.0f;
};

struct LookAtState {
    Vec3 position{0.0f};  // world point to look at
    float weight = 0.0f;  // overall share of the look
    float bodyWeight = 0.0f;
    float headWeight = 1.0f;
    float eyesWeight = 0.0f;
    // 0 lets the look turn as far as needed, 1 keeps it from turning at all; 0.5 stops at half way.
    float clampWeight = 0.5f;
};

// The humanoid IK goals an animator hands to its solver: four limb goals and a look-at. The IK pass
// callbacks write them; a pose stage writes the animated goals (where the pose alone would put each
// limb). At the start of every IK pass each goal's position and rotation go back to the animated
// ones, so a read inside the pass sees the pose and a write overrides it. Weights persist.
class HumanoidIK {
public:
    const IKGoalState& Goal(IKGoal goal) const { return _goals[Index(goal)]; }
    const IKGoalState& AnimatedGoal(IKGoal goal) const { return _animated[Index(goal)]; }
    const LookAtState& LookAt() const { return _lookAt; }

    void SetPosition(IKGoal goal, const Vec3& position) { _goals[Index(goal)].position = position; }
    void SetRotation(IKGoal goal, const Quat& rotation) { _goals[Index(goal)].rotation = rotation; }
    void SetPositionWeight(IKGoal goal, float weight) { _goals[Index(goal)].positionWeight = Clamp01(weight); }
    void SetRotationWeight(IKGoal goal, float weight) { _goals[Index(goal)].rotationWeight = Clamp01(weight); }
    void SetAnimatedGoal(IKGoal goal, const Vec3& position, const Quat& rotation);

    void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight);
    void SetLookAtPosition(const Vec3& position) { _lookAt.position = position; }

    void BeginPass();
    void Reset() { *this = HumanoidIK(); }

private:
    static int Index(IKGoal goal) { return static_cast<int>(goal); }
    std::array<IKGoalState, kIKGoalCount> _goals{};
    std::array<IKGoalState, kIKGoalCount> _animated{};
    LookAtState _lookAt;
};

}  // namespace engine
