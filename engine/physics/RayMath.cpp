/*
 * Closed-form tests of one ray against a box, a sphere, a capsule and a triangle, plus the weights
 * of a point in a triangle. The functions share no state, and outputs are written only on a hit,
 * so a miss leaves the caller's values as they were. RayCapsule leans on RaySphere for its ends
 * and for a segment of no length.
 */
#include "engine/physics/RayMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace engine::raymath {

bool RayBox(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& center,
            const Vec3& halfExtents, RayResult& result) {
    // Slabs: the ray is inside the box between the last entry and the first exit over the axes.
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float lo = center[i] - halfExtents[i];
        float hi = center[i] + halfExtents[i];
        // Parallel to this slab: dividing would give infinities, or NaN for an origin exactly on a
        // face.
        if (direction[i] == 0.0f) {
            if (origin[i] < lo || origin[i] > hi) return false;
            continue;
        }
        float inv = 1.0f / direction[i];
        // Slab 4 to 6: from 0 along +1 gives 4 and 6, normal -1; from 10 along -1 gives 6 and 4,
        // swapped, normal +1.
        float t0 = (lo - origin[i]) * inv;
        float t1 = (hi - origin[i]) * inv;
        float sign = -1.0f;  // entering through the low face: its normal points down the axis
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    // A negative entry means the origin is inside or the box lies behind; the axis stays -1 if the
    // direction is zero.
    if (enterAxis < 0 || tEnter < 0.0f || tEnter > maxDistance) return false;
    result.t = tEnter;
    result.normal = Vec3(0.0f);
    result.normal[enterAxis] = enterSign;
    return true;
}

bool RaySphere(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& center, float radius,
               RayResult& result) {
    Vec3 m = origin - center;
    float c = glm::dot(m, m) - radius * radius;
    if (c <= 0.0f) return false;  // starts inside
    float b = glm::dot(m, direction);
    if (b > 0.0f) return false;  // outside and pointing away
    // Quadratic with a leading coefficient of 1, which needs a unit direction. Head-on from 5 away
    // at radius 1: b = -5, c = 24, disc = 1, t = 4.
    float disc = b * b - c;
    if (disc < 0.0f) return false;
    float t = -b - std::sqrt(disc);
    // With c > 0 and b <= 0 the near root is negative only through rounding.
    if (t < 0.0f) t = 0.0f;
    if (t > maxDistance) return false;
    result.t = t;
    result.normal = glm::normalize(origin + direction * t - center);
    return true;
}

bool RayCapsule(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& a, const Vec3& b,
                float radius, RayResult& result) {
    Vec3 axis = b - a;
    float length = glm::length(axis);
    if (length <= 0.0f) return RaySphere(origin, direction, maxDistance, a, radius, result);
    Vec3 u = axis / length;
    // Inside test: distance from the origin to the segment.
    Vec3 m = origin - a;
    float s0 = std::clamp(glm::dot(m, u), 0.0f, length);
    if (glm::length(m - u * s0) <= radius) return false;

    bool found = false;
    RayResult best;
    best.t = std::numeric_limits<float>::infinity();
    // The side: the infinite cylinder, kept where the foot of the hit lies within the segment.
    Vec3 dPerp = direction - u * glm::dot(direction, u);
    Vec3 mPerp = m - u * glm::dot(m, u);
    float qa = glm::dot(dPerp, dPerp);
    // Zero when the ray runs along the axis; then only the caps can be hit.
    if (qa > 0.0f) {
        float qb = glm::dot(mPerp, dPerp);
        float qc = glm::dot(mPerp, mPerp) - radius * radius;
        float disc = qb * qb - qa * qc;
        if (disc >= 0.0f) {
            float t = (-qb - std::sqrt(disc)) / qa;
            float s = glm::dot(m + direction * t, u);
            // A ray starting beyond an end but within the cylinder's radius has a negative root
            // here and is left to the caps.
            if (t >= 0.0f && s >= 0.0f && s <= length && t <= maxDistance) {
                best.t = t;
                Vec3 p = m + direction * t;
                best.normal = glm::normalize(p - u * s);
                found = true;
            }
        }
    }
    // The caps.
    RayResult cap;
    // Whole spheres suffice: the origin is outside the capsule, so their buried halves are never
    // reached before its surface.
    for (const Vec3& end : {a, b}) {
        if (RaySphere(origin, direction, maxDistance, end, radius, cap) && cap.t < best.t) {
            best = cap;
            found = true;
        }
    }
    if (found) result = best;
    return found;
}

bool RayTriangle(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& v0, const Vec3& v1,
                 const Vec3& v2, RayResult& result, Vec3& barycentric) {
    Vec3 e1 = v1 - v0;
    Vec3 e2 = v2 - v0;
    Vec3 p = glm::cross(direction, e2);
    float det = glm::dot(e1, p);
    // Also catches triangles without area; either sign passes, which makes the test two-sided.
    if (det == 0.0f) return false;  // parallel to the plane
    float inv = 1.0f / det;
    Vec3 s = origin - v0;
    float u = glm::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    Vec3 q = glm::cross(s, e1);
    float v = glm::dot(direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    float t = glm::dot(e2, q) * inv;
    if (t < 0.0f || t > maxDistance) return false;
    Vec3 n = glm::normalize(glm::cross(e1, e2));
    if (glm::dot(n, direction) > 0.0f) n = -n;
    result.t = t;
    result.normal = n;
    barycentric = Vec3(1.0f - u - v, u, v);
    return true;
}

// Least-squares solution over the two edges, so a point off the plane gets the weights of its
// projection.
Vec3 Barycentric(const Vec3& point, const Vec3& v0, const Vec3& v1, const Vec3& v2) {
    Vec3 e1 = v1 - v0, e2 = v2 - v0, d = point - v0;
    float d11 = glm::dot(e1, e1), d12 = glm::dot(e1, e2), d22 = glm::dot(e2, e2);
    float dp1 = glm::dot(d, e1), dp2 = glm::dot(d, e2);
    float denom = d11 * d22 - d12 * d12;
    // No area: all the weight goes to v0 instead of dividing by zero.
    if (denom == 0.0f) return Vec3(1.0f, 0.0f, 0.0f);
    float b1 = (d22 * dp1 - d12 * dp2) / denom;
    float b2 = (d11 * dp2 - d12 * dp1) / denom;
    return Vec3(1.0f - b1 - b2, b1, b2);
}

}  // namespace engine::raymath
