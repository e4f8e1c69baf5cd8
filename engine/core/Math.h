#pragma once

// Math conventions of the whole game, on glm.
//
// Coordinates are left-handed with y up and z forward, so right x up = forward:
// cross((1,0,0), (0,1,0)) = (0,0,1). A positive rotation about an axis turns clockwise when seen
// looking along the axis (a positive turn about y takes forward to right; about x, forward to down).
// The quaternion algebra is glm's; only the names and the edge rules below are ours.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// An RGBA colour with components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// The smallest positive float. Plane projections and twist decompositions treat squared lengths
// below it as zero; it is a denormal, so the build must never flush denormals to zero.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

// The conventions above need denormals. A library that turns on flush-to-zero when it loads is
// undone at start-up; this puts IEEE handling back for the calling thread again (after loading a
// library at run time, for instance).
void RestoreIeeeDenormals();
// Denormals are kept on the calling thread.
bool IeeeDenormals();
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// Quaternions are written x, y, z, w here (glm's constructor takes w first).
inline Quat MakeQuat(float x, float y, float z, float w) { return Quat(w, x, y, z); }
inline Quat Identity() { return Quat(1, 0, 0, 0); }

// --- vectors ---------------------------------------------------------------------------------------

inline float SqrMagnitude(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Magnitude(const Vec3& v) { return std::sqrt(SqrMagnitude(v)); }
// A vector of length 1e-5 or less normalises to the zero vector.
inline Vec3 Normalized(const Vec3& v) {
    const float m = Magnitude(v);
    return m > 1e-5f ? v / m : Vec3(0);
}
Vec2 Normalized(const Vec2& v);
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Projection onto a direction; zero when the direction's squared length is below kEpsilon.
Vec3 Project(const Vec3& v, const Vec3& onNormal);
// Projection onto a plane; unchanged when the normal's squared length is below kEpsilon.
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
// Unsigned angle in degrees, 0 when |a|·|b| < 1e-15.
float Angle(const Vec3& a, const Vec3& b);
// The unsigned angle, negated when dot(axis, cross(a, b)) < 0.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
inline float Distance(const Vec3& a, const Vec3& b) { return Magnitude(a - b); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);  // t clamped to 0..1
inline Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
// Spherical interpolation of two vectors taken from the origin: the direction turns from a towards
// b by the fraction t (clamped to 0..1) of the angle between them, the length goes linearly.
Vec3 SlerpVector(const Vec3& a, const Vec3& b, float t);

// --- scalars ---------------------------------------------------------------------------------------

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t);  // t clamped to 0..1
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// (v - a) / (b - a) clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Sign(float v);  // 1 for v >= 0, else -1
// The shortest difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// v wrapped into [0, length).
float Repeat(float v, float length);
bool Approximately(float a, float b);

// --- rotations -------------------------------------------------------------------------------------

// Rotation of `degrees` about `axis` (normalised here).
Quat AngleAxis(float degrees, const Vec3& axis);
// The rotation whose forward is `forward` and whose up is as close to `up` as possible. A zero
// forward gives the identity; a forward parallel to up gives the shortest rotation from +z to it.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// The shortest rotation that takes direction `from` to direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Euler angles in degrees, applied z first, then x, then y (q = y * x * z).
Quat Euler(float x, float y, float z);
Quat Euler(const Vec3& degrees);
// Euler angles of q in the same order, each in [0, 360).
Vec3 EulerAngles(const Quat& q);
inline Quat Inverse(const Quat& q) { return glm::inverse(q); }
inline Quat Normalize(const Quat& q) { return glm::normalize(q); }
inline float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Angle in degrees between two orientations.
float Angle(const Quat& a, const Quat& b);
// Spherical interpolation along the shorter arc; t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation along the shorter arc; t clamped to 0..1.
Quat Lerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta);
// Axis (unit) and angle (degrees, 0..360) of a rotation.
void ToAngleAxis(const Quat& q, float& degrees, Vec3& axis);
inline Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }

}  // namespace engine
