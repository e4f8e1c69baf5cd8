#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace Scripts::UI::Navigation {

class NavigationScreen;

// A set of screens joined by named transitions. Moving along a transition hides its `from`
// screen and shows its `to` screen; the back stack remembers the moves, so Back() undoes the last
// one with the animations played in reverse.
class NavigationManager : public engine::Component {
public:
    struct ScreenTransition {
        std::string Id;
        NavigationScreen* from = nullptr;
        NavigationScreen* to = nullptr;
    };
    std::vector<ScreenTransition> Transitions;

    uint8_t LoopHooks() const override { return 0; }
    virtual void NavigateTo(const std::string& id);
    void Back();
    const std::vector<ScreenTransition>& BackStack() const { return _backStack; }
    // The screen the last move showed; none while only the default screens are up.
    NavigationScreen* Current() const { return _backStack.empty() ? nullptr : _backStack.back().to; }

protected:
    void OnStart() override;
    // Builds the map and the set of screens and initialises every screen.
    void BuildGraph();

private:
    std::map<std::string, ScreenTransition> _transitionsMap;
    std::set<NavigationScreen*> _screens;
    std::vector<ScreenTransition> _backStack;
};

// The control-type preview's navigation: without a tilt sensor there is no tilt page to go to,
// and a stored tilt choice opens on it.
class ControlsPreviewNavigationManager : public NavigationManager {
public:
    // Whether the device can steer by tilting; the platform's sensors unless a test sets it.
    bool (*HasTiltInput)() = nullptr;

protected:
    void OnStart() override;
};

}  // namespace Scripts::UI::Navigation
