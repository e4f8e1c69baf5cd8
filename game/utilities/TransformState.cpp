/*
 * Derives the frame's axes by rotating the engine's constant axes on each call, so they follow
 * Rotation.
 */
#include "game/utilities/TransformState.h"

namespace Scripts::Utilities::Vector3D {

engine::Vec3 TransformState::Right() const { return Rotation * engine::kRight; }
engine::Vec3 TransformState::Up() const { return Rotation * engine::kUp; }
engine::Vec3 TransformState::Forward() const { return Rotation * engine::kForward; }

}  // namespace Scripts::Utilities::Vector3D
