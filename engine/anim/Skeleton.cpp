#include "engine/anim/Skeleton.h"

namespace engine {

float Skeleton::SegmentLength(HumanBone child) const {
    return Magnitude(bones[Index(child)].restPosition);
}

void Pose::SetRest() {
    rotations.fill(Identity());
    hipsOffset = Vec3(0.0f);
}

void Pose::BlendTowards(const Pose& other, float t, const std::array<float, kHumanBoneCount>* mask) {
    if (t <= 0.0f) return;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const float w = mask ? t * (*mask)[i] : t;
        if (w <= 0.0f) continue;
        rotations[i] = w >= 1.0f ? other.rotations[i] : Slerp(rotations[i], other.rotations[i], w);
    }
    const float hips = mask ? t * (*mask)[Index(HumanBone::Hips)] : t;
    if (hips > 0.0f) hipsOffset = LerpUnclamped(hipsOffset, other.hipsOffset, Clamp01(hips));
}

void ModelPose::Evaluate(const Skeleton& skeleton, const Pose& pose) {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        _localPosition[i] = skeleton.bones[i].restPosition;
        _local[i] = pose.rotations[i] * skeleton.bones[i].restRotation;
    }
    _localPosition[0] += pose.hipsOffset;
    Refresh(0);
}

void ModelPose::Refresh(int from) {
    for (int i = from; i < kHumanBoneCount; ++i) {
        const int p = kHumanBoneParents[i];
        if (p < 0) {
            _position[i] = _localPosition[i];
            _rotation[i] = _local[i];
        } else {
            _position[i] = _position[p] + _rotation[p] * _localPosition[i];
            _rotation[i] = _rotation[p] * _local[i];
        }
    }
}

void ModelPose::SetRotation(HumanBone b, const Quat& modelRotation) {
    const int i = Index(b);
    const int p = kHumanBoneParents[i];
    _local[i] = Normalize(p < 0 ? modelRotation : Inverse(_rotation[p]) * modelRotation);
    Refresh(i);
}

void ModelPose::MoveHips(const Vec3& delta) {
    _localPosition[0] += delta;
    Refresh(0);
}

}  // namespace engine
