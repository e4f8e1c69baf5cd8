#pragma once

#include <filesystem>
#include <functional>

#include "engine/tween/Tween.h"

namespace engine {
class CanvasGroup;
class Scene;
class SceneObject;
class ScrollRect;
}  // namespace engine

namespace Scripts::UI {
class InitializationSceneController;
class ChangelogScreen;
}  // namespace Scripts::UI

namespace Scripts::UI::Components {
class Dialog;
}

namespace Content::Ui {

// The start-up screens: the terms of use, the changelog, the control-type chooser and the version
// text on a canvas of their own, and the controller that walks through them behind the screen
// fader's fades.
struct StartupScreens {
    engine::SceneObject* canvasObject = nullptr;
    Scripts::UI::InitializationSceneController* controller = nullptr;
    Scripts::UI::Components::Dialog* terms = nullptr;
    engine::ScrollRect* termsScroll = nullptr;
    Scripts::UI::Components::Dialog* changelog = nullptr;
    Scripts::UI::ChangelogScreen* changelogCards = nullptr;
    engine::SceneObject* controlTypeChooser = nullptr;
};

struct StartupOptions {
    std::filesystem::path dataFolder;
    std::function<void(int fps)> setTargetFrameRate;
    std::function<void()> quit;
    // Called when every step is settled, with the screen black.
    std::function<void()> finished;
};

StartupScreens BuildStartupScreens(engine::Scene& scene, const StartupOptions& options);

}  // namespace Content::Ui
