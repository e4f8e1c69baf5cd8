#pragma once

#include "engine/camera/VirtualCameraBase.h"

namespace engine {

// A free camera for watching: it circles its follow target at a heading, a pitch and a distance
// the viewer sets directly (no damping, no recentering), always looking at the target. Without a
// target it circles its own object's position.
class OrbitViewCamera : public VirtualCameraBase {
public:
    static constexpr float kMinPitchDegrees = -80.0f;
    static constexpr float kMaxPitchDegrees = 85.0f;
    static constexpr float kMinDistance = 1.0f;
    static constexpr float kMaxDistance = 60.0f;

    // Heading in degrees about +y (0 looks along +z from behind), pitch above the horizon.
    float YawDegrees() const { return _yaw; }
    float PitchDegrees() const { return _pitch; }
    float Distance() const { return _distance; }
    float fovDegrees = 60.0f;

    // Turns by the given degrees; the pitch stays within its limits, the heading wraps.
    void Orbit(float yawDegrees, float pitchDegrees);
    // Moves in (factor < 1) or out (> 1), within the distance limits.
    void Zoom(float factor);
    void Set(float yawDegrees, float pitchDegrees, float distance);

protected:
    ShotState ComputeShot(const StageContext& context) override;
    void ResetStages() override {}

private:
    float _yaw = 0.0f;
    float _pitch = 20.0f;
    float _distance = 6.0f;
};

}  // namespace engine
