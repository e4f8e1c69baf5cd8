#pragma once

#include "engine/camera/CameraBrain.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
}

namespace Content::Visuals {

// Hands the camera brain's lens to the render camera on the same object. The brain already moves
// that object to the live camera's pose; this runs just after it so the renderer draws the frame
// through the brain's field of view.
class BrainLens : public engine::Component {
public:
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.afterFrame = engine::stages::kCameras;
        p.after = {engine::CameraBrain::kOrderName};
        return p;
    }

protected:
    void OnAfterFrame() override;
};

}  // namespace Content::Visuals
