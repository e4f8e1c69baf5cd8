#pragma once

#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/Runtime.h"

namespace camtest {

using namespace engine;

// A runtime with one scene, for the camera tests.
struct CameraScene {
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Cameras");

    // A camera without stages, standing at a pose.
    VirtualCamera& StillCamera(const char* name, const Vec3& position, const Quat& rotation = Identity(),
                               int priority = 0) {
        SceneObject& o = scene.CreateObject(name);
        o.transform.SetPositionAndRotation(position, rotation);
        VirtualCamera& cam = o.AddComponent<VirtualCamera>();
        cam.SetPriority(priority);
        return cam;
    }
    SceneObject& Target(const char* name, const Vec3& position, const Quat& rotation = Identity()) {
        SceneObject& o = scene.CreateObject(name);
        o.transform.SetPositionAndRotation(position, rotation);
        return o;
    }
    CameraBrain& Brain() {
        SceneObject& o = scene.CreateObject("Main Camera");
        return o.AddComponent<CameraBrain>();
    }
};

// Heading of a rotation's forward axis about world up (degrees, positive to the right).
inline float HeadingOf(const Quat& q) {
    Vec3 f = Rotate(q, kForward);
    return std::atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace camtest
