#pragma once

#include "engine/scene/Component.h"

namespace engine {
class FreeLookCamera;
}

namespace Scripts::Camera {

// On the free-look camera: entry points for the scene's wiring that switch the rig's automatic
// recentering off while the player orbits and on again afterwards.
class OrbitCameraController : public engine::Component {
public:
    // Heading and Y recentering off.
    void EnableOrbit();
    // Heading and Y recentering on.
    void DisableOrbit();

protected:
    void OnStart() override;

private:
    engine::FreeLookCamera* _freeLook = nullptr;
};

}  // namespace Scripts::Camera
