#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
    // The kept rides ("MenuToReplays"), listed afresh each time it opens.
    Scripts::UI::Navigation::AnimatedNavigationScreen* replaysScreen = nullptr;
    engine::SceneObject* replaysList = nullptr;

    // The platform's back (Escape, the phone's back button): opens the menu while riding, and
    // otherwise goes one screen back.
    void OnBack() const;
    // The gamepad's east button: one screen back while a menu is open (riding, it locks the wheel).
    void OnGamepadBack() const;
};

// A kept ride as the replays screen lists it.
struct KeptRideEntry {
    std::filesystem::path file;
    std::string caption;  // when, where, how long; "(best)" for a personal best's
};

// Builds the menus on the HUD's canvas; `app` reaches the frame pacing and quitting.
struct RidingMenuOptions {
    Scripts::UI::ApplicationControls app;
    std::function<void(bool)> pauseAudio;
    std::function<void(float)> blur;  // the background blur's strength behind the menu
    // Registers what runs once the riding scene has faded in (the first ride's tutorial); none
    // where the ride starts without the start-up steps.
    std::function<void(std::function<void()>)> onFadeInComplete;
    // The kept rides, newest first, and what watching one (or, while watching, riding again) does.
    // Without a list the menu has no replays screen.
    std::function<std::vector<KeptRideEntry>()> keptRides;
    std::function<void(const std::filesystem::path&)> watch;
    std::function<void()> rideAgain;  // set while a replay is shown
    int renderQuality = -1;  // a quality for this run only (0 low .. 2 high), or -1: the stored one
};
RidingMenu BuildRidingMenu(const RidingHud& hud, const RidingMenuOptions& options);

}  // namespace Content::Ui
