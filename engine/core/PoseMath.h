#pragma once

// The two products a model pose works out for every bone it walks (parent rotation x local
// rotation, parent rotation x local offset), four lanes at a time where the processor has them.
// Each lane does the very operations of glm's scalar operators, in the same order (a - b is
// a + (-b) in IEEE arithmetic, and a product's sign flips exactly), so the results are the same
// to the bit: a replayed ride does not move.

#include <cmath>
#include <cstddef>

#include "engine/core/Math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::posemath {

#if defined(__SSE2__)

namespace detail {

// Lanes hold x, y, z, w: a Quat's own order in memory (glm without its w-first option).
static_assert(sizeof(Quat) == 4 * sizeof(float) && sizeof(Vec3) == 3 * sizeof(float));
static_assert(offsetof(Quat, x) == 0 && offsetof(Quat, w) == 3 * sizeof(float), "x, y, z, w in memory");
inline __m128 Load(const Quat& q) {
    return _mm_loadu_ps(&q.x);
}
// Through __m64, which may alias floats (a double would not: the compiler could then move the
// load across the stores of the floats it reads).
inline __m128 Load(const Vec3& v) {
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x));
    return _mm_movelh_ps(xy, _mm_load_ss(&v.z));
}
inline Quat StoreQuat(__m128 r) {
    Quat q;
    _mm_storeu_ps(&q.x, r);
    return q;
}
inline Vec3 StoreVec3(__m128 r) {
    Vec3 v;
    _mm_storel_pi(reinterpret_cast<__m64*>(&v.x), r);
    _mm_store_ss(&v.z, _mm_movehl_ps(r, r));
    return v;
}
template <int a, int b, int c, int d>
inline __m128 Shuffle(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(d, c, b, a));
}
// a.yzx * b.zxy - a.zxy * b.yzx: glm's cross, lane by lane.
inline __m128 Cross(__m128 a, __m128 b) {
    return _mm_sub_ps(_mm_mul_ps(Shuffle<1, 2, 0, 3>(a), Shuffle<2, 0, 1, 3>(b)),
                      _mm_mul_ps(Shuffle<2, 0, 1, 3>(a), Shuffle<1, 2, 0, 3>(b)));
}

// q * v, as glm gives it: with u = (qx, qy, qz), uv = u x v and uuv = u x uv,
// v + ((uv * qw) + uuv) * 2.
inline __m128 RotateLanes(const Quat& q, const Vec3& v) {
    const __m128 r = Load(q), b = Load(v);
    const __m128 u = _mm_and_ps(r, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    const __m128 uv = Cross(u, b);
    const __m128 uuv = Cross(u, uv);
    const __m128 w = Shuffle<3, 3, 3, 3>(r);
    return _mm_add_ps(b, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(uv, w), uuv), _mm_set1_ps(2.0f)));
}

// One lane spread over all four.
template <int i>
inline __m128 Lane(__m128 v) {
    return Shuffle<i, i, i, i>(v);
}
// glm's dot of two quaternions: (w w' + x x') + (y y' + z z'), in lane 0.
inline __m128 QuatDot(__m128 a, __m128 b) {
    const __m128 p = _mm_mul_ps(a, b);                           // xx yy zz ww
    const __m128 pairs = _mm_add_ps(p, Shuffle<3, 2, 1, 0>(p));  // xx+ww, yy+zz
    return _mm_add_ss(pairs, Lane<1>(pairs));
}

}  // namespace detail

// p * q, as glm's operator* gives it:
//   x = pw qx + px qw + py qz - pz qy      y = pw qy + py qw + pz qx - px qz
//   z = pw qz + pz qw + px qy - py qx      w = pw qw - px qx - py qy - pz qz
inline Quat Multiply(const Quat& p, const Quat& q) {
    using namespace detail;
    const __m128 a = Load(p), b = Load(q);
    const __m128 wSign = _mm_setr_ps(0.0f, 0.0f, 0.0f, -0.0f);
    const __m128 t1 = _mm_mul_ps(Shuffle<3, 3, 3, 3>(a), b);
    const __m128 t2 = _mm_xor_ps(_mm_mul_ps(Shuffle<0, 1, 2, 0>(a), Shuffle<3, 3, 3, 0>(b)), wSign);
    const __m128 t3 = _mm_xor_ps(_mm_mul_ps(Shuffle<1, 2, 0, 1>(a), Shuffle<2, 0, 1, 1>(b)), wSign);
    const __m128 t4 = _mm_mul_ps(Shuffle<2, 0, 1, 2>(a), Shuffle<1, 2, 0, 2>(b));
    return StoreQuat(_mm_sub_ps(_mm_add_ps(_mm_add_ps(t1, t2), t3), t4));
}

// q * v, as glm gives it.
inline Vec3 Rotate(const Quat& q, const Vec3& v) {
    return detail::StoreVec3(detail::RotateLanes(q, v));
}

// origin + q * v, as glm gives it.
inline Vec3 MoveRotated(const Vec3& origin, const Quat& q, const Vec3& v) {
    return detail::StoreVec3(_mm_add_ps(detail::Load(origin), detail::RotateLanes(q, v)));
}

// glm::inverse: the conjugate over the squared length.
inline Quat Inverse(const Quat& q) {
    using namespace detail;
    const __m128 r = Load(q);
    const __m128 conjugate = _mm_xor_ps(r, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
    return StoreQuat(_mm_div_ps(conjugate, Lane<0>(QuatDot(r, r))));
}

// glm::normalize: identity for a length that is not above zero, else each part times 1 / length.
inline Quat Normalize(const Quat& q) {
    using namespace detail;
    const __m128 r = Load(q);
    const float length = _mm_cvtss_f32(_mm_sqrt_ss(QuatDot(r, r)));
    if (length <= 0.0f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return StoreQuat(_mm_mul_ps(r, _mm_set1_ps(1.0f / length)));
}

// a towards b by t on the shorter arc, normalised:
//   s = (x x' + y y' + z z' + w w') < 0 ? -1 : 1,  q = a + (s b - a) t,
//   q * (1 / sqrt(w w + x x + y y + z z)), every sum left to right.
inline Quat Nlerp(const Quat& a, const Quat& b, float t) {
    using namespace detail;
    const __m128 qa = Load(a), qb = Load(b);
    const __m128 p = _mm_mul_ps(qa, qb);
    const __m128 dot = _mm_add_ss(_mm_add_ss(_mm_add_ss(p, Lane<1>(p)), Lane<2>(p)), Lane<3>(p));
    const __m128 sign = _mm_set1_ps(_mm_cvtss_f32(dot) < 0.0f ? -1.0f : 1.0f);
    const __m128 q = _mm_add_ps(qa, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(sign, qb), qa), _mm_set1_ps(t)));
    const __m128 s = _mm_mul_ps(q, q);
    const __m128 norm = _mm_add_ss(_mm_add_ss(_mm_add_ss(Lane<3>(s), s), Lane<1>(s)), Lane<2>(s));
    return StoreQuat(_mm_mul_ps(q, _mm_set1_ps(1.0f / _mm_cvtss_f32(_mm_sqrt_ss(norm)))));
}

// engine::FromToRotation: both directions normalised (a length up to 1e-5 gives none, and so the
// identity), the half-way quaternion (1 + a.b, a x b) normalised; opposite directions are left to
// the scalar version.
inline Quat FromToRotation(const Vec3& from, const Vec3& to) {
    using namespace detail;
    auto normalized = [](__m128 v) {
        const __m128 s = _mm_mul_ps(v, v);
        const float m = _mm_cvtss_f32(_mm_sqrt_ss(_mm_add_ss(_mm_add_ss(s, Lane<1>(s)), Lane<2>(s))));
        return m > 1e-5f ? _mm_div_ps(v, _mm_set1_ps(m)) : _mm_setzero_ps();
    };
    auto sum3 = [](__m128 p) { return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, Lane<1>(p)), Lane<2>(p))); };
    const __m128 a = normalized(Load(from)), b = normalized(Load(to));
    if (sum3(_mm_mul_ps(a, a)) == 0.0f || sum3(_mm_mul_ps(b, b)) == 0.0f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    const float c = sum3(_mm_mul_ps(a, b));
    if (c < -0.999999f) return engine::FromToRotation(from, to);
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 q = _mm_or_ps(_mm_and_ps(xyz, Cross(a, b)), _mm_andnot_ps(xyz, _mm_set1_ps(1.0f + c)));
    const float length = _mm_cvtss_f32(_mm_sqrt_ss(QuatDot(q, q)));
    if (length <= 0.0f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return StoreQuat(_mm_mul_ps(q, _mm_set1_ps(1.0f / length)));
}

#else

inline Quat Multiply(const Quat& p, const Quat& q) {
    return p * q;
}
inline Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}
inline Quat Normalize(const Quat& q) {
    return glm::normalize(q);
}
inline Quat FromToRotation(const Vec3& from, const Vec3& to) {
    return engine::FromToRotation(from, to);
}
inline Quat Nlerp(const Quat& a, const Quat& b, float t) {
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const Quat q(a.w + (sign * b.w - a.w) * t, a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                 a.z + (sign * b.z - a.z) * t);
    return q * (1.0f / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z));
}
inline Vec3 Rotate(const Quat& q, const Vec3& v) {
    return q * v;
}
inline Vec3 MoveRotated(const Vec3& origin, const Quat& q, const Vec3& v) {
    return origin + q * v;
}

#endif

}  // namespace engine::posemath
