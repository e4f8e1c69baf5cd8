#pragma once

#include "engine/camera/CameraState.h"
#include "engine/core/Math.h"

namespace engine {

class AxisInputProvider;
class Transform;

// The shot a virtual camera builds in one update. The body stage sets the raw position (and a
// rotation suggestion), the aim stage the raw rotation, the noise stage adds corrections that
// are shown but never fed back into the next frame's damping.
struct ShotState {
    Vec3 rawPosition{0.0f};
    Quat rawRotation{1, 0, 0, 0};
    float fovDegrees = 60.0f;
    Vec3 positionCorrection{0.0f};           // in the camera's own frame (m)
    Quat rotationCorrection{1, 0, 0, 0};     // applied after the raw rotation

    CameraState Final() const {
        return {rawPosition + Rotate(rawRotation, positionCorrection), Normalize(rawRotation * rotationCorrection),
                fovDegrees};
    }
};

// What a stage may read while it works on a shot.
struct StageContext {
    float deltaTime = 0.0f;         // seconds since the camera's last update; < 0: no previous state
    float aspect = 16.0f / 9.0f;    // output width / height
    Vec3 worldUp = kUp;
    const Transform* follow = nullptr;
    const Transform* lookAt = nullptr;
    AxisInputProvider* input = nullptr;
    // The raw pose of the camera's previous update (meaningful when HasPrevious()).
    Vec3 previousRawPosition{0.0f};
    Quat previousRawRotation{1, 0, 0, 0};

    bool HasPrevious() const { return deltaTime >= 0.0f; }
};

enum class StageSlot { Body, Aim, Noise };

// One step of a virtual camera's pipeline. Stages hold their settings (public through Settings(),
// so the game can change them at run time) and whatever state their damping needs.
class CameraStage {
public:
    virtual ~CameraStage() = default;
    virtual StageSlot Slot() const = 0;
    virtual void Mutate(ShotState& shot, const StageContext& context) = 0;
    // Forget damping state; the next update starts from the ideal pose.
    virtual void Reset() {}
};

}  // namespace engine
