#pragma once

#include <array>

#include "engine/anim/HumanBone.h"
#include "engine/core/Math.h"

namespace engine {

// A humanoid skeleton at rest: each bone's position and rotation in its parent's frame (the hips'
// in the frame of the object that carries the skeleton, the model frame).
struct Skeleton {
    struct Bone {
        Vec3 restPosition{0.0f};
        Quat restRotation{1, 0, 0, 0};
    };
    std::array<Bone, kHumanBoneCount> bones{};

    Bone& operator[](HumanBone b) { return bones[Index(b)]; }
    const Bone& operator[](HumanBone b) const { return bones[Index(b)]; }
    // Distance from a bone to its child at rest: the length of a limb segment.
    float SegmentLength(HumanBone child) const;
};

// A pose: per bone a rotation applied in its parent's frame on top of the rest rotation
// (local = rotation x rest), and the hips moved from their rest position by `hipsOffset`.
struct Pose {
    std::array<Quat, kHumanBoneCount> rotations;
    Vec3 hipsOffset{0.0f};

    Pose() { SetRest(); }
    void SetRest();
    // This pose towards `other` by t (0 keeps this, 1 gives other); bones with a weight below 1 in
    // `mask` (null: all 1) move that much less.
    void BlendTowards(const Pose& other, float t, const std::array<float, kHumanBoneCount>* mask = nullptr);
};

// A pose worked out in the model frame: every bone's local rotation and its model-frame position
// and rotation. Changing a bone's rotation refreshes the bones after it, so children follow.
class ModelPose {
public:
    void Evaluate(const Skeleton& skeleton, const Pose& pose);

    const Vec3& Position(HumanBone b) const { return _position[Index(b)]; }
    const Quat& Rotation(HumanBone b) const { return _rotation[Index(b)]; }
    const Quat& LocalRotation(HumanBone b) const { return _local[Index(b)]; }
    const Vec3& LocalPosition(HumanBone b) const { return _localPosition[Index(b)]; }

    // Gives the bone this model-frame rotation and moves its descendants with it.
    void SetRotation(HumanBone b, const Quat& modelRotation);
    // Moves the hips (and the whole body) by `delta` in the model frame.
    void MoveHips(const Vec3& delta);

private:
    void Refresh(int from);

    std::array<Vec3, kHumanBoneCount> _localPosition{};
    std::array<Quat, kHumanBoneCount> _local{};
    std::array<Vec3, kHumanBoneCount> _position{};
    std::array<Quat, kHumanBoneCount> _rotation{};
};

}  // namespace engine
