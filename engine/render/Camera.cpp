/*
 * Builds the view and projection matrices from the object's transform and the lens fields on every
 * call, so no matrix is kept that could go stale after a move. The point conversions use both
 * matrices, so pass the aspect the picture is drawn with or the results will not line up with it.
 */
#include "engine/render/Camera.h"

#include "engine/render/CameraMath.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    return CameraMath::View(t.Position(), t.Rotation());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return CameraMath::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world, float aspect) const {
    return CameraMath::WorldToViewport(ViewMatrix(), ProjectionMatrix(aspect), world);
}

Vec3 Camera::ViewportPointToRayDirection(const Vec2& viewport, float aspect) const {
    return CameraMath::ViewportToRayDirection(ViewMatrix(), ProjectionMatrix(aspect), viewport);
}

// With no Renderer service the camera enables without registering.
void Camera::OnEnable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Add(this);
}

void Camera::OnDisable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Remove(this);
}

}  // namespace engine
