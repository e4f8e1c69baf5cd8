#include "engine/anim/Skeleton.h"

#include <cmath>
#include <cstring>

#include "engine/core/PoseMath.h"

namespace engine {

float Skeleton::SegmentLength(HumanBone child) const {
    return Magnitude(bones[Index(child)].restPosition);
}

void Pose::SetRest() {
    rotations.fill(Identity());
    hipsOffset = Vec3(0.0f);
}

// Blends use normalised linear interpolation on the shorter arc (posemath::Nlerp): for the small
// angles between the poses a blend mixes it is within a fraction of a degree of the spherical one,
// at a fraction of its cost.

void Pose::BlendTowards(const Pose& other, float t, const std::array<float, kHumanBoneCount>* mask) {
    if (t <= 0.0f) return;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const float w = mask ? t * (*mask)[i] : t;
        if (w <= 0.0f) continue;
        rotations[i] = w >= 1.0f ? other.rotations[i] : posemath::Nlerp(rotations[i], other.rotations[i], w);
    }
    const float hips = mask ? t * (*mask)[Index(HumanBone::Hips)] : t;
    if (hips > 0.0f) hipsOffset = LerpUnclamped(hipsOffset, other.hipsOffset, Clamp01(hips));
}

void Pose::BlendTowards(const Pose& other, float t, uint32_t same, const Pose& steady) {
    if (t <= 0.0f) return;
    // From a rotation towards itself the blend moves nothing (b - a is zero at any t) and only
    // normalises: the steady rotation. (A t that is no number blends every bone, as above.)
    if (!(t < 1.0f)) same = 0;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (same & (1u << i)) {
            rotations[i] = steady.rotations[i];
        } else {
            rotations[i] =
                t >= 1.0f ? other.rotations[i] : posemath::Nlerp(rotations[i], other.rotations[i], t);
        }
    }
    if (t > 0.0f) hipsOffset = LerpUnclamped(hipsOffset, other.hipsOffset, Clamp01(t));
}

Pose Pose::Steady() const {
    Pose steady;
    for (int i = 0; i < kHumanBoneCount; ++i)
        steady.rotations[i] = posemath::Nlerp(rotations[i], rotations[i], 0.5f);
    steady.hipsOffset = hipsOffset;
    return steady;
}

uint32_t Pose::SameRotations(const Pose& a, const Pose& b) {
    uint32_t same = 0;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (std::memcmp(&a.rotations[i], &b.rotations[i], sizeof(Quat)) == 0) same |= 1u << i;
    }
    return same;
}

void ModelPose::Evaluate(const Skeleton& skeleton, const Pose& pose) {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        _localPosition[i] = skeleton.bones[i].restPosition;
        _local[i] = posemath::Multiply(pose.rotations[i], skeleton.bones[i].restRotation);
    }
    _localPosition[0] += pose.hipsOffset;
    Invalidate(0);
}

namespace {

// Parents come before children, so every bone's descendants follow it in one run of indices; this
// is each bone's run as bits, itself included.
constexpr std::array<uint32_t, kHumanBoneCount> kSubtreeMasks = [] {
    std::array<uint32_t, kHumanBoneCount> masks{};
    for (int i = 0; i < kHumanBoneCount; ++i) {
        masks[i] = 1u << i;
        for (int j = i + 1; j < kHumanBoneCount; ++j) {
            int a = kHumanBoneParents[j];
            while (a > i) a = kHumanBoneParents[a];
            if (a != i) break;
            masks[i] |= 1u << j;
        }
    }
    return masks;
}();

}  // namespace

void ModelPose::Invalidate(int from) { _stale |= kSubtreeMasks[from]; }

void ModelPose::InvalidateBelow(int bone) { _stale |= kSubtreeMasks[bone] & ~(1u << bone); }

void ModelPose::Recompute(int i) const {
    const int p = kHumanBoneParents[i];
    if (p < 0) {
        _position[i] = _localPosition[i];
        _rotation[i] = _local[i];
    } else {
        Update(p);
        _position[i] = posemath::MoveRotated(_position[p], _rotation[p], _localPosition[i]);
        _rotation[i] = posemath::Multiply(_rotation[p], _local[i]);
    }
    _stale &= ~(1u << i);
}

void ModelPose::SetRotation(HumanBone b, const Quat& modelRotation) {
    const int i = Index(b);
    const int p = kHumanBoneParents[i];
    // The bone stays where it is: only its rotation and what hangs below it change. Its rotation is
    // worked out here as a read would (parent x local), from the parent's, fresh once it is.
    Update(i);
    if (p < 0) {
        _local[i] = posemath::Normalize(modelRotation);
        _rotation[i] = _local[i];
    } else {
        _local[i] = posemath::Normalize(posemath::Multiply(posemath::Inverse(_rotation[p]), modelRotation));
        _rotation[i] = posemath::Multiply(_rotation[p], _local[i]);
    }
    InvalidateBelow(i);
}

void ModelPose::MoveHips(const Vec3& delta) {
    _localPosition[0] += delta;
    Invalidate(0);
}

}  // namespace engine
