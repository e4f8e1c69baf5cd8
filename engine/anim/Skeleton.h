#pragma once

#include <array>
#include <cstdint>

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
    // The same blend, unmasked, where the bones whose bits are set in `same` have the very same
    // rotation in both poses: those take their rotation from `steady` (see Steady) instead of being
    // blended again, which gives them exactly what the blend would.
    void BlendTowards(const Pose& other, float t, uint32_t same, const Pose& steady);
    // What an unmasked blend by any t between 0 and 1 gives each bone of this pose towards the very
    // same rotation: the rotation normalised as the blend normalises it.
    Pose Steady() const;
    // Bits of the bones whose rotations are the same, to the bit, in both poses.
    static uint32_t SameRotations(const Pose& a, const Pose& b);
};

// A pose worked out in the model frame: every bone's local rotation and its model-frame position
// and rotation. Changing a bone's rotation moves the bones below it, so children follow: their
// model-frame values are worked out again when next read (an IK pass turns some bones several
// times before anything reads their children), from the same parent values either way.
class ModelPose {
public:
    void Evaluate(const Skeleton& skeleton, const Pose& pose);

    const Vec3& Position(HumanBone b) const {
        Update(Index(b));
        return _position[Index(b)];
    }
    const Quat& Rotation(HumanBone b) const {
        Update(Index(b));
        return _rotation[Index(b)];
    }
    const Quat& LocalRotation(HumanBone b) const { return _local[Index(b)]; }
    const Vec3& LocalPosition(HumanBone b) const { return _localPosition[Index(b)]; }

    // Gives the bone this model-frame rotation and moves its descendants with it.
    void SetRotation(HumanBone b, const Quat& modelRotation);
    // Moves the hips (and the whole body) by `delta` in the model frame.
    void MoveHips(const Vec3& delta);

private:
    // Marks a bone and everything below it to be worked out again, or only what is below it.
    void Invalidate(int from);
    void InvalidateBelow(int bone);
    void Update(int i) const {
        if (_stale & (1u << i)) Recompute(i);
    }
    void Recompute(int i) const;

    std::array<Vec3, kHumanBoneCount> _localPosition{};
    std::array<Quat, kHumanBoneCount> _local{};
    mutable std::array<Vec3, kHumanBoneCount> _position{};
    mutable std::array<Quat, kHumanBoneCount> _rotation{};
    // One bit per bone. A stale bone's descendants are stale too, so a fresh bone's parent chain
    // is fresh.
    mutable uint32_t _stale = 0;
    static_assert(kHumanBoneCount <= 32);
};

}  // namespace engine
