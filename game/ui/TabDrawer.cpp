/*
 * Keeps one page open: OnStart initialises the screens and takes the last default one as current,
 * and Open swaps pages by id. _currentPage points into Pages, so the list must not be reallocated
 * after OnStart.
 */
#include "game/ui/TabDrawer.h"

#include "engine/scene/SceneObject.h"

namespace Scripts::UI::Components {

void TabDrawer::OnStart() {
    _currentPage = nullptr;
    for (const DrawerPage& page : Pages) {
        if (!page.Screen) continue;
        page.Screen->Initialize();
        if (page.Screen->IsDefault) _currentPage = &page;
    }
}

void TabDrawer::Open(const std::string& id) {
    const DrawerPage* next = nullptr;
    size_t nextIndex = 0, currentIndex = 0;
    for (size_t i = 0; i < Pages.size(); ++i) {
        if (!next && Pages[i].Id == id) {
            next = &Pages[i];
            nextIndex = i;
        }
        if (&Pages[i] == _currentPage) currentIndex = i;
    }
    if (!next || next == _currentPage || !next->Screen) return;
    // From page 2 to page 0 is a back move; with no page open it counts as forward.
    const bool back = _currentPage && nextIndex < currentIndex;
    next->Screen->Show(back);
    if (_currentPage && _currentPage->Screen) _currentPage->Screen->Hide(back);
    _currentPage = next;
}

}  // namespace Scripts::UI::Components
