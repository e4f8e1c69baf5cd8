#include "content/visuals/BrainLens.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"

namespace Content::Visuals {

void BrainLens::OnAfterFrame() {
    auto* brain = Object().GetComponent<engine::CameraBrain>();
    auto* camera = Object().GetComponent<engine::Camera>();
    if (brain && camera) camera->fieldOfView = brain->State().fovDegrees;
}

}  // namespace Content::Visuals
