#pragma once

#include <map>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Canvas;
class RectTransform;
class Scene;
class SceneObject;
}  // namespace engine

namespace Scripts::UI {
class ControlsAutoHide;
}

namespace Content::Ui {

// Sizes of the riding controls in density-independent pixels (1/160 inch), so they have the same
// physical size on every screen.
struct HudSettings {
    float margin = 16.0f;          // from the safe area's edges
    float stickBase = 132.0f;      // diameter of a stick's base
    float stickKnob = 56.0f;       // diameter of its knob
    float bigButton = 72.0f;       // jump
    float button = 56.0f;          // pedal, brake, tricks, wheel lock
    float smallButton = 48.0f;     // camera, the spawn button and its actions
    float labelSize = 11.0f;       // text under the icons
    float actionSpacing = 28.0f;   // between the spawn button's actions (room for their labels)
};

// The riding controls laid over the picture: the touch layout (steering stick over the pedal and
// brake buttons, air-control stick, free-look drag area, jump, ground tricks, wheel lock, camera,
// and the spawn actions behind a hold button) and the tilt layout (the same without the steering
// stick; tilting steers). "ControlsType" chooses: 0 touch, 1 tilt.
struct RidingHud {
    engine::SceneObject* canvasObject = nullptr;  // tagged "Canvas"
    engine::Canvas* canvas = nullptr;
    engine::SceneObject* controls = nullptr;       // on the safe area; hides and shows as a whole
    engine::SceneObject* touchLayout = nullptr;
    engine::SceneObject* tiltLayout = nullptr;
    Scripts::UI::ControlsAutoHide* autoHide = nullptr;
    // Every control by name ("Steer", "Pedal", "Brake", "Air", "Look", "Jump", "Tricks",
    // "WheelLock", "Camera", "Spawn", "Respawn", "SetMarker", "ToMarker", "Rollback"), in the
    // touch layout; the tilt layout's carry a "Tilt" prefix.
    std::map<std::string, engine::RectTransform*> elements;

    // The window position (pixels from the top-left corner) of a control's centre.
    engine::Vec2 WindowCentre(const std::string& name) const;
};

// Builds the controls on the scene's "Canvas" object (made when there is none).
RidingHud BuildRidingHud(engine::Scene& scene, int controlsType, const HudSettings& settings = {});

}  // namespace Content::Ui
