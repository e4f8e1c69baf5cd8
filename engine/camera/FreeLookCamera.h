#pragma once

#include <array>

#include "engine/camera/InputAxis.h"
#include "engine/camera/OrbitRig.h"
#include "engine/camera/VirtualCameraBase.h"

namespace engine {

// What the X axis (the heading around the target) is measured from.
enum class OrbitHeading {
    World,          // X is the camera's world heading; the target turning does not move the camera
    TargetHeading,  // X is relative to the target's heading; the camera swings round with it
};

struct FreeLookSettings {
    OrbitHeading heading = OrbitHeading::World;
    // 0 joins the rings with straight segments; 1 rounds the path through the middle ring.
    float splineCurvature = 0.2f;
    // Position damping along the orbit frame's x (side), y (up) and z (towards the target) (s).
    Vec3 positionDamping{1.0f, 1.0f, 1.0f};
    float headingDamping = 0.0f;  // lag of the target's heading that the orbit follows (s)
    // Automatic returns when the player leaves the axes alone: X towards the target's heading,
    // Y towards `yAxisCenter`. The game switches them off while the player orbits.
    AxisRecentering headingRecentering;
    AxisRecentering yAxisRecentering;
    float yAxisCenter = 0.5f;  // the Y value the Y recentering returns to (0 bottom .. 1 top)
};

// X: heading around the target in degrees (positive moves the camera clockwise seen from above).
inline constexpr InputAxisSettings kOrbitXAxis{0.0f, -180.0f, 180.0f, true, AxisSpeedMode::MaxSpeed,
                                               300.0f, 1.0f, false};
// Y: 0 at the bottom ring, 0.5 at the middle one, 1 at the top one.
inline constexpr InputAxisSettings kOrbitYAxis{0.5f, 0.0f, 1.0f, false, AxisSpeedMode::MaxSpeed, 2.0f, 1.0f, false};

// A camera that orbits its follow target on a surface through three rings (top, middle, bottom).
// Input axis X turns it round the target, Y moves it along the path between the rings. It looks
// at its look-at target (the follow target when there is none) through the aim stage of the
// rings it is between, blended by Y; without an aim stage it looks straight at the target.
class FreeLookCamera : public VirtualCameraBase {
public:
    static constexpr int kTopRig = 0;
    static constexpr int kMiddleRig = 1;
    static constexpr int kBottomRig = 2;

    FreeLookCamera();

    FreeLookSettings& Settings() { return _settings; }
    const FreeLookSettings& Settings() const { return _settings; }
    InputAxis& XAxis() { return _xAxis; }
    InputAxis& YAxis() { return _yAxis; }
    const InputAxis& XAxis() const { return _xAxis; }
    const InputAxis& YAxis() const { return _yAxis; }

    // 0 top, 1 middle, 2 bottom; other indices raise IndexOutOfRangeError.
    OrbitRig& GetRig(int index);
    const OrbitRig& GetRig(int index) const;

    // The camera's offset from the follow target for a Y value, in the orbit frame (heading 0:
    // the camera behind the target, looking along +z).
    Vec3 OrbitOffset(float y) const;
    // The heading the orbit frame faces this frame (degrees about world up).
    float FrameHeading() const { return _frameHeading; }

protected:
    ShotState ComputeShot(const StageContext& context) override;
    void ResetStages() override;

private:
    // The follow target's heading with its damping applied.
    float UpdateTargetHeading(const StageContext& context);
    // The aim and noise of the rig at `index` for a camera at `position`.
    ShotState RigShot(int index, const Vec3& position, const Vec3& lookPoint, const StageContext& context);

    FreeLookSettings _settings;
    InputAxis _xAxis{kOrbitXAxis};
    InputAxis _yAxis{kOrbitYAxis};
    std::array<OrbitRig, 3> _rigs;
    float _targetHeading = 0.0f;
    bool _hasHeading = false;
    float _frameHeading = 0.0f;
};

}  // namespace engine
