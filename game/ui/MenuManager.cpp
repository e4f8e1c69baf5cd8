/*
 * Connects the settings widgets to the engine, the sound, the ride and the preference store.
 * OnStart first binds the widgets' change events to the setters and then assigns the stored
 * values, so loading and a change by the user take the same path. The setters apply a value and
 * write it back to the store. _settingsLoaded tells the two phases apart where they must differ:
 * for the riding settings and the master volume.
 */
#include "game/ui/MenuManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "game/audio/AudioManager.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/RidingSettings.h"
#include "game/input/GameActions.h"
#include "game/ui/OptionSelector.h"

namespace Scripts::UI {

namespace {

engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Instance(); }

// std::to_string writes six decimals, so trailing zeros are cut and then a bare point: 0.65 goes
// from "0.650000" to "0.65", and 100 from "100.000000" to "100". The point stops the loop before
// the zeros of the whole part.
std::string Number(double v) {
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

void MenuManager::Bind() {
    using Components::OptionSelector;
    // Widgets are optional; one that is null is skipped here and again when the values are loaded.
    auto bindSlider = [](engine::Slider* slider, std::function<void(float)> setter) {
        if (slider) slider->onValueChanged.AddListener(std::move(setter));
    };
    bindSlider(ScreenResolutionSelector, [this](float v) { ScaleScreenResolution(v); });
    bindSlider(GrassDensitySelector, [this](float v) { GrassDensity(v); });
    bindSlider(TiltSensitivitySelector, [this](float v) { SetTiltSensitivity(v); });
    bindSlider(TiltDeadzoneSelector, [this](float v) { SetTiltDeadzone(v); });
    bindSlider(GamepadDeadzoneSelector, [this](float v) { SetStickDeadzone(v); });
    bindSlider(GamepadSensitivitySlider, [this](float v) { SetStickSensitivity(v); });
    bindSlider(MasterVolumeSlider, [this](float v) { SetMasterVolume(v); });
    bindSlider(BikeVolumeSlider, [this](float v) { SetBikeVolume(v); });
    bindSlider(EnvironmentVolumeSlider, [this](float v) { SetEnvironmentVolume(v); });
    bindSlider(RiderVolumeSlider, [this](float v) { SetRiderVolume(v); });
    if (TextureResolutionSelector) TextureResolutionSelector->OnOptionChange += [this](int v) { TextureResolution(v); };
    if (TargetFPSDropdown) TargetFPSDropdown->OnOptionChange += [this](int v) { setFPSTarget(v); };
    if (RenderQualitySelector) RenderQualitySelector->OnOptionChange += [this](int v) { SetRenderQuality(v); };
}

// Both bounds are inclusive, and NaN and infinities are refused as well. The fallback is returned
// without a range check, so the caller must pass one that fits.
float MenuManager::StoredFloat(const char* key, float fallback, float min, float max) const {
    const float v = Prefs().GetFloat(key, fallback);
    if (std::isfinite(v) && v >= min && v <= max) return v;
    engine::Log::Warning(std::string("The stored setting \"") + key + "\" = " + Number(v) + " is outside " + Number(min) +
                         ".." + Number(max) + "; using the default " + Number(fallback));
    return fallback;
}

// Works like StoredFloat: with four texture options the range is 0 to 3, so a stored 5 gives a
// warning and the fallback 2.
int MenuManager::StoredInt(const char* key, int fallback, int min, int max) const {
    const int v = Prefs().GetInt(key, fallback);
    if (v >= min && v <= max) return v;
    engine::Log::Warning(std::string("The stored setting \"") + key + "\" = " + std::to_string(v) + " is outside " +
                         std::to_string(min) + ".." + std::to_string(max) + "; using the default " + std::to_string(fallback));
    return fallback;
}

void MenuManager::OnStart() {
    Bind();
    engine::Runtime& runtime = GetRuntime();
    // Looked up before the sliders are loaded, because until then SetRidingSetting applies the
    // values to this input provider.
    if (engine::SceneObject* bike = runtime.Scenes().FindWithTag("Bike")) {
        _bikeInput = bike->GetComponent<Input::BikeInputProvider>();
    }
    auto load = [this](engine::Slider* slider, const char* key, float fallback) {
        // The slider's own limits serve as the valid range, so a value stored under wider limits
        // falls back to the default.
        if (slider) slider->value(StoredFloat(key, fallback, slider->minValue, slider->maxValue));
    };
    // The quality first: the render scale is a setting of its own on top of it.
    if (RenderQualitySelector) {
        const int options = static_cast<int>(RenderQualitySelector->Options.size());
        if (RenderQualityForThisRun >= 0) {
            // A quality meant for this run only is applied with storing switched off, so the saved
            // choice survives. It is clamped to the list: 9 with three options selects index 2.
            _storeRenderQuality = false;
            RenderQualitySelector->Value(std::clamp(RenderQualityForThisRun, 0, options - 1));
            _storeRenderQuality = true;
        } else {
            RenderQualitySelector->Value(StoredInt("RenderQuality", std::clamp(DefaultRenderQuality, 0, options - 1), 0, options - 1));
        }
    }
    load(ScreenResolutionSelector, "ScreenResolution", 0.65f);
    if (TextureResolutionSelector) {
        const int options = static_cast<int>(TextureResolutionSelector->Options.size());
        // The default is index 2, or the last option in a shorter list.
        TextureResolutionSelector->Value(StoredInt("TextureResolution", std::min(2, options - 1), 0, options - 1));
    }
    if (TargetFPSDropdown) {
        const int options = static_cast<int>(TargetFPSDropdown->Options.size());
        // The first and last entries give the range, but a value inside it can still lie between
        // two entries: 75 leaves a remainder of 15 and is replaced by 60.
        int fps = StoredInt("TargetFPS", 60, FpsOfIndex(0), FpsOfIndex(options - 1));
        if (fps % 30 != 0) {
            engine::Log::Warning("The stored setting \"TargetFPS\" = " + std::to_string(fps) +
                                 " is not a multiple of 30; using the default 60");
            fps = 60;
        }
        TargetFPSDropdown->Value(IndexOfFps(fps));
    }
    load(TiltSensitivitySelector, "TiltSensitivity", 6.0f);
    load(TiltDeadzoneSelector, "TiltDeadzone", 0.2f);
    load(GamepadDeadzoneSelector, "StickDeadzone", 0.3f);
    load(GamepadSensitivitySlider, "StickSensitivity", 7.0f);
    const int controlsType = StoredInt("ControlsType", 0, 0, 1);
    if (ControlTypeSelector) {
        ControlTypeSelector->Value(controlsType);  // its change event sets the type
    } else {
        SetControlType(controlsType);
    }
    load(MasterVolumeSlider, "MasterVolume", 1.0f);
    load(BikeVolumeSlider, "BikeVolume", 1.0f);
    load(EnvironmentVolumeSlider, "EnvironmentVolume", 1.0f);
    load(RiderVolumeSlider, "RiderVolume", 1.0f);

    // Collected before the grass slider gets its value, because GrassDensity passes the density on
    // to this list. Without terrains the slider's parent is hidden instead.
    _terrains = runtime.Scenes().FindComponents<engine::TerrainRenderer>(true);
    if (GrassDensitySelector) {
        if (_terrains.empty()) {
            if (engine::SceneObject* parent = GrassDensitySelector->Object().Parent()) parent->SetActive(false);
        } else {
            // Stored as a whole number.
            const int half = static_cast<int>(std::nearbyint(GrassDensitySelector->maxValue * 0.5f));
            // The minimum is rounded up and the maximum cut down, so the whole numbers accepted
            // lie within the slider's range: limits of 0.5 and 5.5 allow 1 to 5.
            GrassDensitySelector->value(static_cast<float>(StoredInt("GrassDensity", half,
                static_cast<int>(std::ceil(GrassDensitySelector->minValue)), static_cast<int>(GrassDensitySelector->maxValue))));
        }
    }
    // Set last, so everything above counts as loading. From here on, riding settings are sent as
    // input and the master volume changes at once.
    _settingsLoaded = true;
}

void MenuManager::ScaleScreenResolution(float value) {
    if (auto* renderer = GetRuntime().FindService<engine::Renderer>()) renderer->SetRenderScale(value);
    Prefs().SetFloat("ScreenResolution", value);
}

void MenuManager::TextureResolution(int value) {
    engine::Renderer::SetTextureMipLimit(value);
    Prefs().SetInt("TextureResolution", value);
}

void MenuManager::setFPSTarget(int value) {
    const int fps = FpsOfIndex(value);
    if (Application.SetTargetFrameRate) Application.SetTargetFrameRate(fps);
    // Stores the rate the application reports after the change, which may differ from the one
    // asked for; the requested rate is stored only when there is no such query.
    Prefs().SetInt("TargetFPS", Application.TargetFrameRate ? Application.TargetFrameRate() : fps);
}

void MenuManager::SetTiltSensitivity(float value) { SetRidingSetting("TiltSensitivity", value); }
void MenuManager::SetTiltDeadzone(float value) { SetRidingSetting("TiltDeadzone", value); }
void MenuManager::SetStickDeadzone(float value) { SetRidingSetting("StickDeadzone", value); }
void MenuManager::SetStickSensitivity(float value) { SetRidingSetting("StickSensitivity", value); }

// The stored values are applied as the ride starts (its recording's header holds them); a change
// after that reaches the ride as input, on the next step, so the recording keeps it. A ride being
// watched takes none: it keeps the settings it was ridden with.
void MenuManager::SetRidingSetting(const char* key, float value) {
    engine::InputSystem* input = GetRuntime().FindService<engine::InputSystem>();
    if (!_settingsLoaded) {
        Input::RidingSettings::Apply(input, _bikeInput, key, value);
    } else if (input) {
        Input::RidingSettings::Send(*input, key, value);
    }
    // Stored even when there is no input system to send to, so the next load still picks it up.
    Prefs().SetFloat(key, value);
}

// Types 0 and 1 are accepted even when fewer layouts are listed; the choice is then stored and
// just no layout is switched. Other values outside the list are ignored.
void MenuManager::SetControlType(int value) {
    const int count = static_cast<int>(ControlLayouts.size());
    if (value < 0 || value >= std::max(count, 2)) return;
    // The old layout goes off before the new one comes on, so choosing the active type again
    // leaves it visible.
    if (_activeControlLayoutIdx < count && ControlLayouts[_activeControlLayoutIdx]) {
        ControlLayouts[_activeControlLayoutIdx]->SetActive(false);
    }
    if (value < count && ControlLayouts[value]) ControlLayouts[value]->SetActive(true);
    _activeControlLayoutIdx = value;
    Prefs().SetInt("ControlsType", value);
}

void MenuManager::SetMasterVolume(float value) {
    if (auto* audio = Audio::AudioManager::Of(GetRuntime())) {
        // While loading, only the default volume is set and the current master volume is left as
        // it is.
        if (_settingsLoaded) audio->SetMasterVolume(value);
        audio->SetDefaultMasterVolume(value);
    }
    Prefs().SetFloat("MasterVolume", value);
}

void MenuManager::SetBikeVolume(float value) {
    if (auto* audio = Audio::AudioManager::Of(GetRuntime())) audio->SetBikeVolume(value);
    Prefs().SetFloat("BikeVolume", value);
}

void MenuManager::SetEnvironmentVolume(float value) {
    if (auto* audio = Audio::AudioManager::Of(GetRuntime())) audio->SetEnvironmentVolume(value);
    Prefs().SetFloat("EnvironmentVolume", value);
}

void MenuManager::SetRiderVolume(float value) {
    if (auto* audio = Audio::AudioManager::Of(GetRuntime())) audio->SetRiderVolume(value);
    Prefs().SetFloat("RiderVolume", value);
}

void MenuManager::GrassDensity(float value) {
    if (GrassDensitySelector) {
        const float min = GrassDensitySelector->minValue, max = GrassDensitySelector->maxValue;
        // Maps the slider's range to 0..1: a value of 4 on a slider from 0 to 10 gives 0.4. Equal
        // limits give 0 instead of a division by zero. The terrains get this unrounded fraction,
        // while the store gets a whole number.
        const float t = max == min ? 0.0f : std::clamp((value - min) / (max - min), 0.0f, 1.0f);
        for (engine::TerrainRenderer* terrain : _terrains) terrain->SetDetailObjectDensity(t);
    }
    // Halves go to the even neighbour (the default rounding mode).
    Prefs().SetInt("GrassDensity", static_cast<int>(std::nearbyint(value)));
}

void MenuManager::SetRenderQuality(int value) {
    // Checked before the cast, so an index beyond the enum is neither applied nor stored.
    if (value < 0 || value > static_cast<int>(engine::RenderQuality::High)) return;
    if (auto* renderer = GetRuntime().FindService<engine::Renderer>()) {
        renderer->ApplyQuality(engine::QualitySettings(static_cast<engine::RenderQuality>(value)));
    }
    if (_storeRenderQuality) Prefs().SetInt("RenderQuality", value);
}

void MenuManager::Exit() {
    // Without a quit hook the call does nothing.
    if (Application.Quit) Application.Quit();
}

}  // namespace Scripts::UI
