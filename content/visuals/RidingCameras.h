#pragma once

#include "engine/core/Math.h"

namespace engine {
class Camera;
class CameraBrain;
class FreeLookCamera;
class Scene;
class SceneObject;
class VirtualCamera;
}  // namespace engine

namespace Scripts::Camera {
class Cameras;
}

namespace Content::Visuals {

struct BikeVisualObjects;

struct RidingCameraSettings {
    float followFov = 55.0f;        // follow camera's vertical field of view (degrees)
    float followHeight = 1.6f;      // middle ring above the bike's look point (m)
    float followRadius = 4.2f;      // middle ring's distance behind it (m)
    float followHeadingLag = 0.35f; // how long the camera takes to swing behind a turning bike (s)
    float headFov = 75.0f;
    // Head camera looking down at the trail (degrees): with the field of view, the lower edge of
    // the picture reaches 60 degrees down, where the bar sits seen from the eyes.
    float headPitch = 30.0f;
    float chestFov = 75.0f;
    // Chest camera's aim point ahead of and below the chest (m): 28 degrees down, so the bar, the
    // hands and the top of the front wheel are in the lower part of the picture.
    float chestLookAhead = 6.0f;
    float chestLookDown = 3.2f;
    engine::Vec2 chestLimits{60.0f, 30.0f};  // free-look yaw and pitch at full drag (degrees)
    float chestRecenterSpeed = 90.0f;        // return of the chest view after a drag (degrees per second)
    float nearClip = 0.05f;         // close enough for the head and chest views of the bar (m)
};

struct RidingCameraRig {
    engine::SceneObject* mainCamera = nullptr;  // "Main Camera": render Camera, CameraBrain, BrainLens
    engine::Camera* camera = nullptr;
    engine::CameraBrain* brain = nullptr;
    Scripts::Camera::Cameras* cameras = nullptr;  // on "Canvas"
    engine::FreeLookCamera* follow = nullptr;     // "FollowCamera"
    engine::VirtualCamera* head = nullptr;        // "HeadCamera"
    engine::VirtualCamera* chest = nullptr;       // "ChestCamera"
};

// The riding scene's cameras, cycled in the order follow, head, chest:
//   Main Camera      the render camera and the brain that shows the live virtual camera;
//   Canvas           tagged "Canvas": Cameras, which picks the live one and shakes it with speed;
// and under the bike, which also gets the CameraInputProvider they and the rider look up:
//   FollowCamera     an orbit rig behind the bike (RigDeltaInputProvider, OrbitCameraController);
//   HeadCamera       at the rider placeholder's eyes, turning with the rider;
//   ChestPov         the chest's point of view, turned by the free-look drag (ChestCameraPovRotator)
//   ChestCamera      follows ChestPov rigidly in position, damped in rotation (ChestCameraController).
RidingCameraRig BuildRidingCameras(engine::Scene& scene, engine::SceneObject& bike, const BikeVisualObjects& visuals,
                                   const RidingCameraSettings& settings = {});

}  // namespace Content::Visuals
