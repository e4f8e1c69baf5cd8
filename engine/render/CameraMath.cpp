/*
 * Builds the matrices that take world points to clip space and converts points between world and
 * viewport. The functions keep no state; the shadow matrix is composed from View at the origin, a
 * snapping shift and an orthographic box.
 */
#include "engine/render/CameraMath.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

Mat4 CameraMath::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    return glm::perspectiveLH_NO(fovYDegrees * kDeg2Rad, aspect, nearPlane, farPlane);
}

Mat4 CameraMath::Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane) {
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
}

Mat4 CameraMath::View(const Vec3& position, const Quat& rotation) {
    // inverse(T * R) = R^T * T^-1
    Mat4 rt = glm::mat4_cast(glm::conjugate(rotation));
    // The conjugate equals the inverse for a unit quaternion only, so the rotation must be
    // normalised.
    return rt * glm::translate(Mat4(1.0f), -position);
}

Vec3 CameraMath::WorldToViewport(const Mat4& view, const Mat4& projection, const Vec3& world) {
    Vec4 v = view * Vec4(world, 1.0f);
    Vec4 clip = projection * v;
    // Under perspective, w is the depth along the forward axis, so it is zero in the camera's own
    // plane; the centre is returned there instead of dividing by it.
    if (std::abs(clip.w) < 1e-12f) return Vec3(0.5f, 0.5f, v.z);
    Vec2 ndc = Vec2(clip.x, clip.y) / clip.w;
    return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, v.z);
}

Vec3 CameraMath::ViewportToRayDirection(const Mat4& view, const Mat4& projection, const Vec2& viewport) {
    Mat4 inv = glm::inverse(projection * view);
    Vec2 ndc = viewport * 2.0f - Vec2(1.0f);
    // Unprojects the same viewport point on the near and far clip planes; the line between them is
    // the ray, which works for orthographic projections too.
    Vec4 nearPoint = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 farPoint = inv * Vec4(ndc, 1.0f, 1.0f);
    Vec3 a = Vec3(nearPoint) / nearPoint.w;
    Vec3 b = Vec3(farPoint) / farPoint.w;
    return glm::normalize(b - a);
}

Mat4 CameraMath::ShadowViewProjection(const Vec3& focus, float radius, const Vec3& lightForward,
                                      int mapSize) {
    // A look rotation is undefined when up is parallel to forward, so within about 8 degrees of
    // vertical another up axis is used.
    Quat rotation = LookRotation(lightForward, std::abs(lightForward.y) > 0.99f ? kForward : kUp);
    Mat4 viewAtOrigin = View(Vec3(0.0f), rotation);
    // Snap the focus, seen in light space, to the texel grid of the map.
    float texel = 2.0f * radius / static_cast<float>(mapSize > 0 ? mapSize : 1);
    Vec3 f = Vec3(viewAtOrigin * Vec4(focus, 1.0f));
    // With radius 50 and a map of 1000, a texel is 0.1 m and x = 3.27 becomes 3.2. Depth stays
    // unsnapped, as it does not move the texel grid.
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    // The box reaches a radius behind the focus for casters, and two in front of it for ground.
    Mat4 proj = Orthographic(radius, radius, -2.0f * radius, 2.0f * radius);
    return proj * glm::translate(Mat4(1.0f), -f) * viewAtOrigin;
}

Mat4 CameraMath::ClipToTexture() {
    Mat4 m(0.5f);
    // Scale and offset together: -1 maps to -0.5 + 0.5 = 0, and 1 maps to 1.
    m[3] = Vec4(0.5f, 0.5f, 0.5f, 1.0f);
    return m;
}

}  // namespace engine
