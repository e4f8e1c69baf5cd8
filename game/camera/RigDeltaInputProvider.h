#pragma once

#include <array>

#include "engine/camera/BoundAxisProvider.h"

namespace Scripts::Input {
class CameraInputProvider;
}

namespace Scripts::Camera {

// On the free-look camera: answers the rig's axis queries with the drag's change since the last
// query instead of the drag itself, so the orbit turns while the finger moves and stops when it
// rests, and gives nothing while no drag is in progress (the rig's recentering alone moves it).
class RigDeltaInputProvider : public engine::BoundAxisProvider {
public:
    std::array<float, 3> InputScale{0.0f, 0.0f, 0.0f};  // multiplier per axis (0 X orbit, 1 Y orbit, 2 Z)

    float GetAxisValue(int axis) override;

protected:
    void OnStart() override;

private:
    std::array<float, 3> _prevAxisValue{0.0f, 0.0f, 0.0f};
    Input::CameraInputProvider* _cameraInput = nullptr;
};

}  // namespace Scripts::Camera
