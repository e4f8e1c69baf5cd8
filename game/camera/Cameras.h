#pragma once

#include <string_view>
#include <vector>

#include "game/input/GameActions.h"
#include "engine/input/InputActionEvent.h"
#include "engine/scene/Component.h"

namespace engine {
class InputAction;
class PerlinShake;
class VirtualCameraBase;
}  // namespace engine

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Camera {

// Chooses the live virtual camera: the active one gets priority 1, every other 0, so the brain
// shows (and blends to) it. "Camera/Cycle" moves to the next camera in CameraList; the choice
// survives a restart under "ActiveCamera". Every frame the live camera's shake follows the bike's
// forward speed. Sits on the object tagged "Canvas".
class Cameras : public engine::Component {
public:
    enum class Type { CHEST = 0, HEAD = 1, FOLLOW = 2, OTHER = 3 };

    static constexpr const char* kActiveCameraKey = "ActiveCamera";
    static constexpr const char* kCycleAction = Scripts::Input::GameActions::CameraCycle;
    // Shake gain per metre per second of forward speed: both gains reach 1 at 10 m/s.
    static constexpr float kShakePerSpeed = 0.1f;

    // The cameras to cycle through, in cycling order (scene data, set before the component starts).
    std::vector<engine::VirtualCameraBase*> CameraList;

    Type ActiveCameraType() const { return _activeCameraType; }
    int ActiveCameraIndex() const { return _activeCamera; }

    // The kind of camera an object name stands for; case-sensitive, "Chest" before "Head" before
    // "Follow".
    static Type TypeOf(std::string_view objectName);

    // The cycle action's performed handler.
    void NextCamera(const engine::InputActionContext& context);
    void NextCamera();
    void SetActiveCamera(int index);

    // The shake stages of one camera, as collected when the component started.
    const std::vector<engine::PerlinShake*>& CameraNoises(size_t camera) const { return _cameraNoises.at(camera); }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    static std::vector<engine::PerlinShake*> GetCameraNoises(engine::VirtualCameraBase& camera);
    void UpdateCameraNoises();

    Type _activeCameraType = Type::FOLLOW;
    int _activeCamera = 0;
    Vehicle::Bike* _bike = nullptr;
    std::vector<std::vector<engine::PerlinShake*>> _cameraNoises;
    engine::InputAction* _cameraCycleAction = nullptr;
    engine::InputActionEvent::Id _cycleSubscription = 0;
};

}  // namespace Scripts::Camera
