#pragma once

#include "engine/core/Math.h"

namespace Scripts::Utilities::Vector3D {

// A pose without a scene object: a rotation and a position, with the frame's three axes. Used to
// remember or compute a frame (take-off and air target frames, the rider's local pose).
class TransformState {
public:
    TransformState() = default;
    explicit TransformState(const engine::Vec3& position) : Position(position) {}
    explicit TransformState(const engine::Quat& rotation) : Rotation(rotation) {}
    TransformState(const engine::Quat& rotation, const engine::Vec3& position)
        : Rotation(rotation), Position(position) {}

    engine::Vec3 Right() const;
    engine::Vec3 Up() const;
    engine::Vec3 Forward() const;

    engine::Quat Rotation = engine::Identity();  // orientation of the frame in world (or owner) space
    engine::Vec3 Position{0.0f};                 // origin of the frame
};

}  // namespace Scripts::Utilities::Vector3D
