#pragma once

#include "engine/camera/CameraStage.h"
#include "engine/camera/InputAxis.h"

namespace engine {

// What the point-of-view angles are measured from.
enum class PovReference {
    World,                // yaw 0 looks along world +z
    FollowTargetHeading,  // yaw 0 looks along the follow target's heading
};

struct PovAimSettings {
    PovReference reference = PovReference::World;
    AxisRecentering horizontalRecentering;  // returns the yaw to 0
    AxisRecentering verticalRecentering;    // returns the pitch to 0
};

// Yaw in degrees (positive turns right), read from input axis X.
inline constexpr InputAxisSettings kPovHorizontalAxis{0.0f, -180.0f, 180.0f, true, AxisSpeedMode::MaxSpeed,
                                                      300.0f, 1.0f, false};
// Pitch in degrees (positive looks down, the rotation convention), read from input axis Y; the
// input is inverted so that pushing up looks up.
inline constexpr InputAxisSettings kPovVerticalAxis{0.0f, -70.0f, 70.0f, false, AxisSpeedMode::MaxSpeed,
                                                    300.0f, 1.0f, true};

// Aim stage: the player turns the camera with two input axes; each axis returns to its centre on
// its own once left alone for its wait time. Ranges, speeds and the current angles are the axes'.
class PovAim : public CameraStage {
public:
    explicit PovAim(const PovAimSettings& settings = {}, const InputAxisSettings& horizontal = kPovHorizontalAxis,
                    const InputAxisSettings& vertical = kPovVerticalAxis)
        : _settings(settings), _horizontal(horizontal), _vertical(vertical) {}

    PovAimSettings& Settings() { return _settings; }
    const PovAimSettings& Settings() const { return _settings; }
    InputAxis& Horizontal() { return _horizontal; }
    InputAxis& Vertical() { return _vertical; }

    StageSlot Slot() const override { return StageSlot::Aim; }
    void Mutate(ShotState& shot, const StageContext& context) override;

private:
    PovAimSettings _settings;
    InputAxis _horizontal;
    InputAxis _vertical;
};

}  // namespace engine
