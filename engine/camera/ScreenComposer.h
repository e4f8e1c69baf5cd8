#pragma once

#include "engine/camera/CameraStage.h"

namespace engine {

// Screen coordinates here run 0..1 from the left and from the bottom edge; 0.5 is the centre.
// Zone sizes are fractions of the screen's width or height, centred on the screen position.
struct ScreenComposerSettings {
    Vec3 trackedObjectOffset{0.0f};       // aimed point in the look-at target's own frame (m)
    Vec2 screenPosition{0.5f, 0.5f};      // where the aimed point should sit on screen
    float horizontalDamping = 0.5f;       // time to turn 99 % of the way back to the dead zone (s)
    float verticalDamping = 0.5f;         // the same for the vertical direction (s)
    float deadZoneWidth = 0.0f;           // inside it the camera does not turn (fraction of width)
    float deadZoneHeight = 0.0f;          // (fraction of height)
    float softZoneWidth = 0.8f;           // the point never leaves it; 0 pins it to the dead zone
    float softZoneHeight = 0.8f;          // (fraction of height)
    float maxPitch = 85.0f;               // the camera never looks closer than this to straight up or down (degrees)
};

// Aim stage: turns the camera (yaw about world up, then pitch, no roll) so that the look-at target
// sits at a screen position. Inside the dead zone nothing turns; between the dead zone and the
// soft zone's edge the camera turns back towards the dead zone with the damping; the soft zone's
// edge is a hard limit, reached by an undamped turn.
class ScreenComposer : public CameraStage {
public:
    ScreenComposer() = default;
    explicit ScreenComposer(const ScreenComposerSettings& settings) : _settings(settings) {}

    ScreenComposerSettings& Settings() { return _settings; }
    const ScreenComposerSettings& Settings() const { return _settings; }

    StageSlot Slot() const override { return StageSlot::Aim; }
    void Mutate(ShotState& shot, const StageContext& context) override;

    // The aimed point's normalised device coordinates (-1..1 across the view, x right, y up) seen
    // from `position` with `rotation`; false when it is behind the camera.
    static bool Project(const Vec3& point, const Vec3& position, const Quat& rotation, float fovDegrees,
                        float aspect, Vec2& ndc);

private:
    ScreenComposerSettings _settings;
};

}  // namespace engine
