#pragma once

#include <functional>

#include "game/ui/AnimatedNavigationScreen.h"

namespace engine {
class SceneObject;
}

namespace Scripts::UI::Navigation {

// The in-game menu's screen: while it is up the game stands still (time scale 0 from the moment it
// starts to show until it has finished hiding) and the picture behind it is blurred, the blur
// following the animations' linear progress.
class MenuScreen : public engine::CopyableComponent<MenuScreen, AnimatedNavigationScreen> {
public:
    engine::SceneObject* Background = nullptr;  // drawn behind the menu
    // Sets the background blur's strength (0..1); none while the scene has no blur pass.
    std::function<void(float)> _blurVolume;

    void Initialize() override;
    void Show(bool reentering) override;

protected:
    void OnShowUpdate(float t) override;
    void OnHideUpdate(float t) override;
    void OnHideComplete() override;
};

}  // namespace Scripts::UI::Navigation
