#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/ui/AnimatedNavigationScreen.h"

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
