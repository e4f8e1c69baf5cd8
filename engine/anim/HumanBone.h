#pragma once

#include <array>
#include <string_view>

namespace engine {

// The bones of a humanoid skeleton, parents before children. Every humanoid skeleton has all of
// them, indexed by this number, so poses, clips and masks are plain arrays.
enum class HumanBone : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    LeftFingers,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    RightFingers,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
};

inline constexpr int kHumanBoneCount = 23;

// The parent of each bone (-1 for the hips, the root).
inline constexpr std::array<int, kHumanBoneCount> kHumanBoneParents = {
    -1, 0, 1, 2, 3,      // hips, spine, chest, neck, head
    2,  5, 6, 7, 8,      // left shoulder .. fingers
    2,  10, 11, 12, 13,  // right shoulder .. fingers
    0,  15, 16, 17,      // left leg
    0,  19, 20, 21,      // right leg
};

inline constexpr int Index(HumanBone bone) { return static_cast<int>(bone); }
std::string_view HumanBoneName(HumanBone bone);
// -1 when `name` names no humanoid bone.
int FindHumanBone(std::string_view name);

}  // namespace engine
