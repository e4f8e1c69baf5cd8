#pragma once

#include "engine/camera/CameraStages.h"

namespace engine {

// One of a free-look camera's three rigs: a ring around the target at a height with a radius,
// and the aim and noise stages (and lens) used when the camera is at or near that ring.
class OrbitRig {
public:
    OrbitRig() = default;
    OrbitRig(float height, float radius) : height(height), radius(radius) {}

    float height = 2.0f;       // above the follow target (m)
    float radius = 4.0f;       // horizontal distance from the follow target (m)
    float fovDegrees = 60.0f;  // vertical field of view at this ring (degrees)

    template <class T, class... Args>
    T& AddStage(Args&&... args) { return _stages.Add<T>(std::forward<Args>(args)...); }
    void RemoveStage(StageSlot slot) { _stages.Remove(slot); }
    CameraStages& Stages() { return _stages; }

    template <class T>
    T* Aim() const { return dynamic_cast<T*>(_stages.Get(StageSlot::Aim)); }
    template <class T>
    T* Noise() const { return dynamic_cast<T*>(_stages.Get(StageSlot::Noise)); }

private:
    CameraStages _stages;
};

}  // namespace engine
