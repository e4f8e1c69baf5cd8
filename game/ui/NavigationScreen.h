#pragma once

#include "engine/scene/Component.h"

namespace Scripts::UI::Navigation {

// One screen of a set of menus. The plain kind switches its object on and off; the animated kind
// (AnimatedNavigationScreen) plays its animations between the two.
class NavigationScreen : public engine::Component {
public:
    bool IsDefault = false;  // visible when its manager starts

    uint8_t LoopHooks() const override { return 0; }
    // The screen's object is active exactly when it is a default screen.
    virtual void Initialize();
    // `reentering`: coming back to this screen by a back move.
    virtual void Show(bool reentering);
    // `returning`: leaving this screen by a back move.
    virtual void Hide(bool returning);
    bool IsShown() const;
};

}  // namespace Scripts::UI::Navigation
