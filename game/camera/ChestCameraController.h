#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class FollowBody;
class ScreenComposer;
}  // namespace engine

namespace Scripts::Vehicle {
class TricksManager;
}

namespace Scripts::Camera {

// On the chest camera: while the bike flips or spins, the camera's damping and soft zone fade to
// zero so it turns rigidly with the rider through the rotation (a damped camera would lag half a
// turn behind and show sky); after the trick they fade back to the authored values.
class ChestCameraController : public engine::Component {
public:
    float TransitionTime = 0.5f;  // time of a full fade between the two states (s)
    // The soft zone of the normal state, whatever was authored.
    static constexpr float kSoftZone = 0.5f;

    float FadeFactor() const { return _t; }

protected:
    void OnStart() override;
    void OnAfterFrame() override;

private:
    engine::ScreenComposer* _composer = nullptr;
    engine::FollowBody* _transporter = nullptr;
    Vehicle::TricksManager* _tricksManager = nullptr;
    engine::Vec2 _screenDamp{0.0f};
    engine::Vec3 _rotDamp{0.0f};
    float _t = 1.0f;  // 1 normal, 0 locked to the bike
};

}  // namespace Scripts::Camera
