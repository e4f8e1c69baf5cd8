#pragma once

#include <functional>

#include "engine/core/WaitHandle.h"
#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Scripts::UI::Components {
class Dialog;
}

namespace Scripts::UI {

// The fades the start-up steps stand behind: the screen to black and back, on unscaled time.
struct StartupFades {
    std::function<engine::WaitHandle(float duration)> FadeOut;
    std::function<engine::WaitHandle(float duration)> FadeIn;
};

// Walks the player through the one-time steps of a launch, each behind a 0.5 s fade: accepting
// the terms of use, reading the changelog of a new version, choosing a control type. The steps
// that are already settled (the preference store says so) only fade in and out. Then it hands
// over to the riding scene.
class InitializationSceneController : public engine::Component {
public:
    static constexpr float kFadeSeconds = 0.5f;

    Components::Dialog* _termsDialog = nullptr;
    Components::Dialog* ChangelogDialog = nullptr;
    engine::SceneObject* ControlTypeSelectorLayout = nullptr;
    StartupFades Fades;
    std::function<void(int fps)> SetTargetFrameRate;
    std::function<void()> Quit;           // the terms' cancel
    std::function<void()> LoadRidingScene;  // "Park", once everything is settled
    // The app's version string; the build's own unless a test sets another.
    std::string AppVersion;

    uint8_t LoopHooks() const override { return 0; }

    void SelectControlType(int type) { _selectedControlType = type; }
    void SaveControlType();
    int SelectedControlType() const { return _selectedControlType; }

    bool TermsAccepted() const;
    bool ChangelogSeen() const;
    bool ControlTypeChosen() const;
    bool Finished() const { return _finished; }

protected:
    void OnStart() override;

private:
    engine::Routine Sequence();

    int _selectedControlType = 0;
    bool _finished = false;
};

}  // namespace Scripts::UI
