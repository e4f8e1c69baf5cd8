/*
 * Stateless helpers for rotation and motion geometry, mixer volume and a few engine types. The
 * rotation and velocity functions answer degenerate input early with the identity or the zero
 * vector, which a caller can't tell from a genuine zero result. Volume reads and writes both pass
 * through the decibel conversions here, so the two directions share one scale.
 */
#include "game/utilities/ExtensionMethods.h"

#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Component.h"

namespace Scripts::Utilities {

using engine::kEpsilon;
using engine::Quat;
using engine::Vec3;

Quat ExtensionMethods::DecomposeTwist(const Quat& q, const Vec3& twistAxis) {
    const Vec3 xyz(q.x, q.y, q.z);
    // For a unit q this is sin^2 of half the angle, so very small rotations count as none.
    if (engine::Dot(xyz, xyz) < kEpsilon) return engine::Identity();
    // The twist keeps the component of the rotation axis along twistAxis, with the same w.
    const float axisSqr = engine::Dot(twistAxis, twistAxis);
    // Dividing by the squared length lets twistAxis have any length: xyz (0, 0.6, 0) with axis (0,
    // 2, 0) gives 1.2 / 4 = 0.3, times the axis = (0, 0.6, 0).
    const Vec3 p = axisSqr < kEpsilon ? Vec3(0.0f) : twistAxis * (engine::Dot(xyz, twistAxis) / axisSqr);
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + q.w * q.w);
    // Reached by a half turn about an axis perpendicular to twistAxis, where both w and p vanish.
    if (length < kEpsilon) return engine::Identity();
    return engine::MakeQuat(p.x / length, p.y / length, p.z / length, q.w / length);
}

Vec3 ExtensionMethods::PlaneIntersection(const Vec3& direction, const Vec3& start, const Vec3& normal,
                                         const Vec3& planeOrigin) {
    const float denominator = -engine::Dot(normal, direction);
    // Written as a negated comparison so that a NaN is rejected too.
    if (!(denominator > kEpsilon)) return Vec3(0.0f);
    // s counts lengths of direction, which need not be normalised: from height 5 with direction
    // (0, -2, 0) to a level plane at 0, s = -5 / -2 = 2.5.
    const float s = engine::Dot(normal, planeOrigin - start) / engine::Dot(normal, direction);
    return start + direction * s;
}

Vec3 ExtensionMethods::AngularVelocity(const Quat& actualRotation, const Quat& previousRotation, float deltaTime) {
    // For unit quaternions the dot product is the cosine of half the angle, so turns below about
    // 0.0028 rad read as zero.
    if (engine::Dot(actualRotation, previousRotation) > 0.999999f) return Vec3(0.0f);
    const Quat r = actualRotation * engine::Inverse(previousRotation);
    // Rounding can leave |w| a hair above 1, where acos is undefined.
    const float angle = 2.0f * std::acos(std::clamp(r.w, -1.0f, 1.0f));
    const Vec3 axis = engine::Normalized(Vec3(r.x, r.y, r.z));
    return axis * angle / deltaTime;
}

Vec3 ExtensionMethods::Velocity(const Vec3& actualPosition, const Vec3& previousPosition, float deltaTime) {
    const Vec3 delta = actualPosition - previousPosition;
    if (engine::Dot(delta, delta) < 1e-10f) return Vec3(0.0f);
    return delta / deltaTime;
}

float ExtensionMethods::NormalizedVolumeToDecibels(float normalizedValue) {
    // fmax/fmin rather than clamp: a NaN setting becomes the quietest volume, not undefined.
    return 20.0f * std::log10(std::fmin(std::fmax(normalizedValue, 0.0001f), 1.0f));
}

float ExtensionMethods::DecibelsToNormalizedVolume(float decibels) {
    // Volumes below 0.0001 don't survive the round trip: 0 becomes -80 dB, which comes back as
    // 0.0001.
    return std::fmin(std::fmax(std::pow(10.0f, decibels / 20.0f), 0.0f), 1.0f);
}

float ExtensionMethods::GetNormalizedVolume(const engine::AudioMixer& mixer, const std::string& parameter) {
    float decibels = 0.0f;
    if (!mixer.GetFloat(parameter, decibels)) return 1.0f;
    return DecibelsToNormalizedVolume(decibels);
}

void ExtensionMethods::SetNormalizedVolume(engine::AudioMixer& mixer, const std::string& parameter, float normalizedValue) {
    mixer.SetFloat(parameter, NormalizedVolumeToDecibels(normalizedValue));
}

void ExtensionMethods::StopRoutineIfRunning(engine::Component& owner, const engine::RoutineHandle& routine) {
    if (routine) owner.StopRoutine(routine);
}

float ExtensionMethods::GetDiagonal(const engine::Rect& rect) {
    return std::sqrt(rect.width * rect.width + rect.height * rect.height);
}

void ExtensionMethods::Clamp(engine::Vec2& vector, float min, float max) {
    vector.x = std::fmin(std::fmax(vector.x, min), max);
    vector.y = std::fmin(std::fmax(vector.y, min), max);
}

engine::SimWheelContact ExtensionMethods::ToSimWheelContact(const engine::RaycastHit& hit) {
    return engine::ToSimWheelContact(hit);
}

}  // namespace Scripts::Utilities
