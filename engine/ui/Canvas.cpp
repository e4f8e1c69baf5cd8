/*
 * Registers a canvas with the runtime's UiSystem while it is enabled, and derives its size from
 * that system's screen.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    for (SceneObject* o = Object().Parent(); o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) return false;
    }
    return true;
}

Vec2 Canvas::CanvasSize() const {
    const UiSystem* system = _system ? _system : UiSystem::Find(GetRuntime());
    const Vec2 pixels = system ? system->ScreenSize() : Vec2(0.0f);
    // 1920 pixels at a scaleFactor of 2 give 960; a zero or negative factor leaves pixels
    // undivided.
    return scaleFactor > 0.0f ? pixels / scaleFactor : pixels;
}

void Canvas::OnEnable() {
    _system = &UiSystem::Of(GetRuntime());
    _system->Register(*this);
}

void Canvas::OnDisable() {
    if (_system) _system->Unregister(*this);
}

}  // namespace engine
