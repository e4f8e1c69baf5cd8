#pragma once

#include "engine/camera/CameraBrain.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
class RigidBody;
class VirtualCameraBase;
}  // namespace engine

namespace Content::Visuals {

// Hands the camera brain's lens to the render camera on the same object. The brain already moves
// that object to the live camera's pose; this runs just after it so the renderer draws the frame
// through the brain's field of view, widened a little with speed while `SpeedCamera` is live.
class BrainLens : public engine::Component {
public:
    const engine::VirtualCameraBase* SpeedCamera = nullptr;  // the follow camera
    engine::RigidBody* SpeedBody = nullptr;                  // the bike
    float FovPerSpeed = 0.35f;   // degrees wider per m/s
    float MaxSpeedFov = 9.0f;    // at most this much wider (degrees)
    float SpeedFovTime = 0.6f;   // time constant of the widening (s), so bumps do not shake it
    float SpeedFov() const { return _speedFov; }

    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.afterFrame = engine::stages::kCameras;
        p.after = {engine::CameraBrain::kOrderName};
        return p;
    }

protected:
    void OnAfterFrame() override;

private:
    float _speedFov = 0.0f;
};

}  // namespace Content::Visuals
