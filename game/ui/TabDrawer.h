#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace Scripts::UI::Navigation {

// A screen of the menus that opens and closes; `back` plays the move the other way. This is the
// part the tab drawer needs: showing and hiding switch the screen's object on and off.
class AnimatedNavigationScreen : public engine::CopyableComponent<AnimatedNavigationScreen> {
public:
    bool IsDefaultScreen = false;  // visible when its screens are first set up

    uint8_t LoopHooks() const override { return 0; }
    void Init() { Object().SetActive(IsDefaultScreen); }
    virtual void Show(bool /*back*/) { Object().SetActive(true); }
    virtual void Hide(bool /*back*/) { Object().SetActive(false); }
    bool IsShown() const { return Object().ActiveSelf(); }
};

}  // namespace Scripts::UI::Navigation

namespace Scripts::UI::Components {

// A set of pages of which one is open; opening another plays the screens' animations in the
// direction of the move (backwards when the new page lies to the left).
class TabDrawer : public engine::CopyableComponent<TabDrawer> {
public:
    struct DrawerPage {
        std::string Id;
        Navigation::AnimatedNavigationScreen* Screen = nullptr;
    };
    std::vector<DrawerPage> Pages;

    uint8_t LoopHooks() const override { return 0; }
    void Open(const std::string& id);
    const DrawerPage* CurrentPage() const { return _currentPage; }

protected:
    void OnStart() override;

private:
    const DrawerPage* _currentPage = nullptr;
};

}  // namespace Scripts::UI::Components
