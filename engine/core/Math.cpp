/*
 * Vector, angle and quaternion helpers on top of glm, plus control of the CPU's denormal mode, on
 * which the comparisons with very small thresholds depend. Public angles are in degrees and are
 * converted to radians for the trigonometry. Interpolations clamp t to 0..1 unless their name says
 * Unclamped. Many functions test for degenerate input first, because normalizing or dividing by a
 * zero length would spread NaN into later poses.
 */
#include "engine/core/Math.h"

#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace engine {

namespace {
// Restores IEEE denormal arithmetic before main runs. Some system libraries are built with
// fast-math and, when they load, switch the whole process to flushing denormals to zero (the
// distribution's SoundTouch does): then 0 < denorm_min is false, and every "squared length below
// the smallest positive float" rule above reads a zero vector as a real one. Shared libraries are
// initialized before the program's own static objects, so this runs after them.
[[maybe_unused]] const bool s_ieeeDenormals = (RestoreIeeeDenormals(), true);
}  // namespace

// Clears just these two bits of the SSE control register and keeps the rest, such as the rounding
// mode. The register belongs to the calling thread; on builds without SSE the call does nothing.
void RestoreIeeeDenormals() {
#if defined(__SSE__) || defined(__x86_64__)
    constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero));
#endif
}

bool IeeeDenormals() {
    // volatile keeps the compiler from deciding the comparison at build time, so the CPU's current
    // mode decides it.
    volatile float smallest = std::numeric_limits<float>::denorm_min();
    return smallest > 0.0f;
}

Vec2 Normalized(const Vec2& v) {
    float m = std::sqrt(v.x * v.x + v.y * v.y);
    return m > 1e-5f ? v / m : Vec2(0);
}

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    float sqr = SqrMagnitude(onNormal);
    if (sqr < kEpsilon) return Vec3(0);
    // Dividing by the squared length lets the normal have any length: (3, 4, 0) onto (2, 0, 0)
    // gives 2 * (6 / 4), so (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    float sqr = SqrMagnitude(planeNormal);
    if (sqr < kEpsilon) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqr);
}

float Angle(const Vec3& a, const Vec3& b) {
    float denominator = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
    float c = Clamp(Dot(a, b) / denominator, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    float angle = Angle(a, b);
    return Dot(axis, Cross(a, b)) < 0.0f ? -angle : angle;
}


Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    Vec3 d = target - current;
    float sqr = SqrMagnitude(d);
    // Equal points return here, before the division by their distance. A negative delta skips the
    // arrival test and moves away from the target.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sqr) * maxDistanceDelta;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    float sqr = SqrMagnitude(v);
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vec3 SlerpVector(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    float la = Magnitude(a), lb = Magnitude(b);
    // Length and direction are interpolated separately: lengths 2 and 4 at t = 0.5 give length 3,
    // along the direction halfway through the angle.
    float length = la + (lb - la) * t;
    if (la < 1e-5f || lb < 1e-5f) return LerpUnclamped(a, b, t);
    Vec3 da = a / la, db = b / lb;
    float c = Clamp(Dot(da, db), -1.0f, 1.0f);
    float theta = std::acos(c);
    if (theta < 1e-6f) return da * length;
    Vec3 axis = Cross(da, db);
    if (SqrMagnitude(axis) < 1e-12f) {
        // Opposite directions: any perpendicular axis gives a valid half turn.
        axis = Cross(da, std::fabs(da.x) < 0.9f ? kRight : kUp);
    }
    Quat turn = glm::angleAxis(theta * t, glm::normalize(axis));
    return (turn * da) * length;
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// floor rounds downwards, so negative input wraps too: -30 with length 360 becomes -30 + 360 =
// 330. The clamp catches rounding at the ends.
float Repeat(float v, float length) { return Clamp(v - std::floor(v / length) * length, 0.0f, length); }

// Gives the shortest signed turn: from 10 to 350 the difference 340 exceeds 180 and becomes -20,
// while from 350 to 10 it wraps from -340 to 20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalized(axis);
    if (SqrMagnitude(n) == 0.0f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    if (SqrMagnitude(a) == 0.0f || SqrMagnitude(b) == 0.0f) return Identity();
    float c = Dot(a, b);
    // Opposite vectors have no unique turning axis, and the quaternion built below would be close
    // to zero. Instead a half turn about a perpendicular is used, with a second candidate for when
    // a lies along kRight.
    if (c < -0.999999f) {
        Vec3 axis = Cross(kRight, a);
        if (SqrMagnitude(axis) < 1e-6f) axis = Cross(kUp, a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 axis = Cross(a, b);
    // (1 + cos, sin * axis) is a multiple of (cos half, sin half * axis), so normalizing yields
    // the turn without trigonometry. Perpendicular vectors give w = 1 / sqrt(2), a turn of 90
    // degrees.
    Quat q(1.0f + c, axis.x, axis.y, axis.z);
    return glm::normalize(q);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    if (SqrMagnitude(f) == 0.0f) return Identity();
    Vec3 right = Cross(up, f);
    // Looking straight along up leaves no right vector, so the shortest turn from kForward decides
    // the roll.
    if (SqrMagnitude(right) < 1e-12f) return FromToRotation(kForward, f);
    right = glm::normalize(right);
    Vec3 u = Cross(f, right);
    Mat3 basis(right, u, f);  // columns
    return glm::normalize(glm::quat_cast(basis));
}

Quat Euler(float x, float y, float z) {
    Quat qx = glm::angleAxis(x * kDeg2Rad, kRight);
    Quat qy = glm::angleAxis(y * kDeg2Rad, kUp);
    Quat qz = glm::angleAxis(z * kDeg2Rad, kForward);
    return qy * qx * qz;
}

Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

static float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

Vec3 EulerAngles(const Quat& qIn) {
    // With R = Ry Rx Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
    // R[1][0] = cos x sin z, R[1][1] = cos x cos z (row, column).
    Mat3 m = glm::mat3_cast(glm::normalize(qIn));
    auto at = [&](int row, int col) { return m[col][row]; };
    float sx = Clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near x = 90 or -90 degrees cos x vanishes from the terms used here, and atan2 would work on
    // rounding noise.
    if (std::fabs(sx) < 0.9999999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: put the whole turn into y.
        z = 0.0f;
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}


float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. Nearly equal rotations report
    // exactly 0, which RotateTowards tests before dividing by the angle.
    float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat SlerpUnclamped(const Quat& a, const Quat& bIn, float t) {
    Quat b = bIn;
    float c = Dot(a, b);
    // Negating b keeps its rotation but selects the shorter arc.
    if (c < 0.0f) {
        b = -b;
        c = -c;
    }
    // For nearly equal rotations sin(theta) approaches 0, so a normalized straight blend avoids
    // dividing by it.
    if (c > 0.9995f) return glm::normalize(a + (b - a) * t);
    float theta = std::acos(c);
    float s = std::sin(theta);
    return glm::normalize(a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat Lerp(const Quat& a, const Quat& bIn, float t) {
    t = Clamp01(t);
    Quat b = Dot(a, bIn) < 0.0f ? -bIn : bIn;
    return glm::normalize(a + (b - a) * t);
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Turns the step into a fraction of the gap: 10 of 40 degrees gives t = 0.25. The cap at 1
    // prevents overshooting.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

void ToAngleAxis(const Quat& qIn, float& degrees, Vec3& axis) {
    Quat q = glm::normalize(qIn);
    float w = Clamp(q.w, -1.0f, 1.0f);
    degrees = 2.0f * std::acos(w) * kRad2Deg;
    float s = std::sqrt(std::fmax(0.0f, 1.0f - w * w));
    // s is the sine of the half angle; near 0 the axis is undefined and kRight is returned. The
    // sign of w is kept, so angles reach up to 360: w = -0.5 gives 240 degrees.
    axis = s < 1e-6f ? kRight : Vec3(q.x, q.y, q.z) / s;
}

}  // namespace engine
