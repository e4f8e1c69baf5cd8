#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Scripts::Input {
class CameraInputProvider;
}

namespace Scripts::Camera {

// Turns its own object (the chest camera's point of view) with the free-look drag: a full drag
// reaches `Limits`, and after the drag the view glides back to rest at RecenterSpeed.
class ChestCameraPovRotator : public engine::Component {
public:
    engine::Vec2 Limits{0.0f, 0.0f};  // yaw (x) and pitch (y) at full drag input (degrees)
    float RecenterSpeed = 0.5f;       // speed of the return to rest (degrees per second)

    engine::Vec2 RotationAngles() const { return _rotAngles; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Vec3 _yRotAxis{0.0f, 1.0f, 0.0f};  // the object's up in its parent's space: the yaw axis
    engine::Vec2 _rotAngles{0.0f, 0.0f};       // current yaw (x) and pitch (y) offset (degrees)
    engine::Vec2 _defaultRotation{0.0f, 0.0f}; // local yaw (x) and pitch (y) at start (degrees)
    Input::CameraInputProvider* _cameraInput = nullptr;
};

}  // namespace Scripts::Camera
