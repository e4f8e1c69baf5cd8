#pragma once

#include "engine/core/Math.h"

// Exact ray tests against the primitive shapes, in the shape's own frame. `direction` is unit
// length; a hit needs 0 <= t <= maxDistance. Rays that start inside a solid shape report nothing,
// so a cast from within a body passes out of it. Triangles are two-sided.
namespace engine::raymath {

struct RayResult {
    float t = 0.0f;
    Vec3 normal{0.0f};  // unit, facing the ray
};

bool RayBox(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& center,
            const Vec3& halfExtents, RayResult& result);
bool RaySphere(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& center, float radius,
               RayResult& result);
// The capsule around the segment a-b.
bool RayCapsule(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& a, const Vec3& b,
                float radius, RayResult& result);
// Moller-Trumbore; barycentric gets (b0, b1, b2) with point = b0 v0 + b1 v1 + b2 v2.
bool RayTriangle(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& v0, const Vec3& v1,
                 const Vec3& v2, RayResult& result, Vec3& barycentric);
// Barycentric weights of a point in the plane of a triangle.
Vec3 Barycentric(const Vec3& point, const Vec3& v0, const Vec3& v1, const Vec3& v2);

}  // namespace engine::raymath
