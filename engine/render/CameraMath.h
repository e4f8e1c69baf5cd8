#pragma once

#include "engine/core/Math.h"

namespace engine {

// Projection and view maths of the left-handed, y-up, z-forward world. View space keeps the
// world's handedness: x right, y up, z into the screen. Clip depth is OpenGL's -1..1.
class CameraMath {
public:
    // Vertical field of view in degrees; aspect = width / height.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // Box from -halfWidth..halfWidth, -halfHeight..halfHeight, nearPlane..farPlane in view space.
    static Mat4 Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane);
    // World to view: the inverse of the camera's rigid pose (scale is ignored).
    static Mat4 View(const Vec3& position, const Quat& rotation);

    // World point to viewport coordinates: x and y in 0..1 from the bottom-left corner, z the
    // distance in front of the camera along its forward axis (negative behind it).
    static Vec3 WorldToViewport(const Mat4& view, const Mat4& projection, const Vec3& world);
    // Viewport point (0..1, bottom-left origin) to a world ray direction (unit) from the camera.
    static Vec3 ViewportToRayDirection(const Mat4& view, const Mat4& projection, const Vec2& viewport);

    // A directional light's shadow camera: an orthographic box around a sphere of `radius` about
    // `focus`, looking along `lightForward`. The box is moved in whole shadow-map texels, so the
    // shadows of still objects do not crawl as the focus moves.
    static Mat4 ShadowViewProjection(const Vec3& focus, float radius, const Vec3& lightForward, int mapSize);
    // Clip space (-1..1) to texture space (0..1) in x, y and depth.
    static Mat4 ClipToTexture();
};

}  // namespace engine
