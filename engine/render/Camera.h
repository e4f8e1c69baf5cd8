#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// A perspective camera on a scene object: it looks along the object's forward axis. The renderer
// draws through the enabled camera of highest `depth`.
class Camera : public CopyableComponent<Camera> {
public:
    float fieldOfView = 60.0f;                      // vertical field of view (degrees)
    float nearClipPlane = 0.3f;                     // (m)
    float farClipPlane = 1000.0f;                   // (m)
    float depth = 0.0f;                             // priority among cameras; the highest is drawn
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};  // behind everything where there is no sky

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // World point to viewport (x, y in 0..1 from the bottom-left; z metres in front of the camera).
    Vec3 WorldToViewportPoint(const Vec3& world, float aspect) const;
    Vec3 ViewportPointToRayDirection(const Vec2& viewport, float aspect) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
