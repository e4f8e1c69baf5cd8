/*
 * Translates bone numbers to names and back through one table, answering "?" for a number outside
 * it and matching names exactly, case included.
 */
#include "engine/anim/HumanBone.h"

namespace engine {

namespace {

// The position is the mapping: entry i must name enum value i, so LeftHand, value 8, is the ninth
// entry.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",          "Spine",        "Chest",        "Neck",          "Head",         "LeftShoulder",
    "LeftUpperArm",  "LeftLowerArm", "LeftHand",     "LeftFingers",   "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",    "RightFingers", "LeftUpperLeg",  "LeftLowerLeg", "LeftFoot",
    "LeftToes",      "RightUpperLeg", "RightLowerLeg", "RightFoot",   "RightToes",
};

}  // namespace

std::string_view HumanBoneName(HumanBone bone) {
    const int i = Index(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view("?");
}

int FindHumanBone(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (kNames[i] == name) return i;
    }
    return -1;
}

}  // namespace engine
