#pragma once

#include <functional>

#include "content/ui/RidingHud.h"
#include "game/ui/MenuManager.h"

namespace engine {
class SceneObject;
}

namespace Scripts::UI::Navigation {
class AnimatedNavigationScreen;
class MenuScreen;
class NavigationManager;
class NavigationScreen;
}  // namespace Scripts::UI::Navigation

namespace Scripts::UI::Tutorial {
class ControlsTutorial;
}

namespace Content::Ui {

// The riding scene's menus over the controls: a menu button on the controls opens the paused
// menu ("UiToMenu"), which leads to the settings ("MenuToSettings"); Back undoes the last move.
struct RidingMenu {
    Scripts::UI::Navigation::NavigationManager* navigation = nullptr;
    Scripts::UI::Navigation::NavigationScreen* hudScreen = nullptr;
    Scripts::UI::Navigation::MenuScreen* menuScreen = nullptr;
    Scripts::UI::Navigation::AnimatedNavigationScreen* settingsScreen = nullptr;
    Scripts::UI::MenuManager* settings = nullptr;
    engine::SceneObject* menuButton = nullptr;
    engine::SceneObject* controlTypeRow = nullptr;
    Scripts::UI::Tutorial::ControlsTutorial* tutorial = nullptr;
    Scripts::UI::Navigation::AnimatedNavigationScreen* tutorialScreen = nullptr;

    // The platform's back (Escape, the phone's back button): opens the menu while riding, and
    // otherwise goes one screen back.
    void OnBack() const;
    // The gamepad's east button: one screen back while a menu is open (riding, it locks the wheel).
    void OnGamepadBack() const;
};

// Builds the menus on the HUD's canvas; `app` reaches the frame pacing and quitting.
struct RidingMenuOptions {
    Scripts::UI::ApplicationControls app;
    std::function<void(bool)> pauseAudio;
    std::function<void(float)> blur;  // the background blur's strength behind the menu
    // Registers what runs once the riding scene has faded in (the first ride's tutorial); none
    // where the ride starts without the start-up steps.
    std::function<void(std::function<void()>)> onFadeInComplete;
    int renderQuality = -1;  // a quality for this run only (0 low .. 2 high), or -1: the stored one
};
RidingMenu BuildRidingMenu(const RidingHud& hud, const RidingMenuOptions& options);

}  // namespace Content::Ui
