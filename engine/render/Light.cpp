/*
 * Reads the light's direction from the object's transform on each call, so turning the object
 * turns the light, and stays registered with the Renderer service, where one exists, while
 * enabled.
 */
#include "engine/render/Light.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Vec3 Light::Direction() const {
    return GetTransform().Forward();
}

void Light::OnEnable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Add(this);
}

void Light::OnDisable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Remove(this);
}

}  // namespace engine
