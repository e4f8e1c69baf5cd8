#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Slider;
class SceneObject;
class TerrainRenderer;
}  // namespace engine

namespace Scripts::Input {
class BikeInputProvider;
}

namespace Scripts::UI::Components {
class OptionSelector;
}

namespace Scripts::UI {

// What the settings reach outside the scene: the app's frame pacing and quitting. The window
// gives them; a headless run leaves them empty and the menu only stores the frame rate.
struct ApplicationControls {
    std::function<void(int fps)> SetTargetFrameRate;
    std::function<int()> TargetFrameRate;
    std::function<void()> Quit;
};

// The riding scene's settings: at start every stored setting is loaded into its control, whose
// change event applies it to the game and stores it; the user's changes go the same way. A stored
// value of the wrong type or outside its control's range is replaced by the default, with a
// warning naming the key.
class MenuManager : public engine::Component {
public:
    Components::OptionSelector* TextureResolutionSelector = nullptr;
    Components::OptionSelector* TargetFPSDropdown = nullptr;
    engine::Slider* ScreenResolutionSelector = nullptr;
    engine::Slider* GrassDensitySelector = nullptr;
    engine::Slider* TiltSensitivitySelector = nullptr;
    engine::Slider* TiltDeadzoneSelector = nullptr;
    engine::Slider* GamepadDeadzoneSelector = nullptr;
    engine::Slider* GamepadSensitivitySlider = nullptr;
    engine::Slider* MasterVolumeSlider = nullptr;
    engine::Slider* BikeVolumeSlider = nullptr;
    engine::Slider* EnvironmentVolumeSlider = nullptr;
    engine::Slider* RiderVolumeSlider = nullptr;
    Components::OptionSelector* ControlTypeSelector = nullptr;  // shows the control type; may be none
    Components::OptionSelector* RenderQualitySelector = nullptr;  // low, medium, high
    // The quality a fresh install starts at (low on phones), and one given for this run only
    // (the command line's), shown and applied but not stored; -1 for none.
    int DefaultRenderQuality = 0;
    int RenderQualityForThisRun = -1;
    std::vector<engine::SceneObject*> ControlLayouts;  // by control type: 0 touch, 1 tilt
    ApplicationControls Application;

    uint8_t LoopHooks() const override { return 0; }

    void ScaleScreenResolution(float value);
    void TextureResolution(int value);
    void setFPSTarget(int value);
    void SetTiltSensitivity(float value);
    void SetTiltDeadzone(float value);
    void SetStickDeadzone(float value);
    void SetStickSensitivity(float value);
    void SetControlType(int value);
    void SetMasterVolume(float value);
    void SetBikeVolume(float value);
    void SetEnvironmentVolume(float value);
    void SetRiderVolume(float value);
    void GrassDensity(float value);
    void SetRenderQuality(int value);
    void Exit();

    bool SettingsLoaded() const { return _settingsLoaded; }
    int ActiveControlLayout() const { return _activeControlLayoutIdx; }

    // Frame-rate option index and frame rate: index 0 is 30 fps, 1 is 60, 2 is 90, 3 is 120.
    static int FpsOfIndex(int index) { return 30 * index + 30; }
    static int IndexOfFps(int fps) { return fps / 30 - 1; }

protected:
    void OnStart() override;

private:
    // Stores a riding setting and has the ride take it (see the definition).
    void SetRidingSetting(const char* key, float value);
    // Wires each control's change event to its setter.
    void Bind();
    float StoredFloat(const char* key, float fallback, float min, float max) const;
    int StoredInt(const char* key, int fallback, int min, int max) const;

    std::vector<engine::TerrainRenderer*> _terrains;
    int _activeControlLayoutIdx = 0;
    bool _settingsLoaded = false;
    bool _storeRenderQuality = true;
    Input::BikeInputProvider* _bikeInput = nullptr;
};

}  // namespace Scripts::UI
