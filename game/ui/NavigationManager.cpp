/*
 * Moves between screens along named transitions. BuildGraph indexes the transitions by id and
 * gathers their screens; NavigateTo looks a move up there and pushes a copy on the back stack,
 * which Back pops to run the move in reverse. BuildGraph has to come first, since NavigateTo only
 * logs an id it does not find.
 */
#include "game/ui/NavigationManager.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/ui/NavigationScreen.h"

namespace Scripts::UI::Navigation {

void NavigationManager::OnStart() { BuildGraph(); }

void NavigationManager::BuildGraph() {
    _transitionsMap.clear();
    _screens.clear();
    for (const ScreenTransition& t : Transitions) {
        if (!_transitionsMap.emplace(t.Id, t).second) {
            throw engine::ArgumentError("The transition " + t.Id + " is listed twice on " + Object().Name());
        }
        // A screen may take part in several transitions; the set keeps it once, so it is
        // initialised once.
        if (t.from) _screens.insert(t.from);
        if (t.to) _screens.insert(t.to);
    }
    for (NavigationScreen* screen : _screens) screen->Initialize();
}

void NavigationManager::NavigateTo(const std::string& id) {
    // Repeating the last move is ignored, so one Back is enough to undo it.
    if (!_backStack.empty() && _backStack.back().Id == id) return;
    auto it = _transitionsMap.find(id);
    if (it == _transitionsMap.end()) {
        engine::Log::Info("Transition " + id + " not found!");
        return;
    }
    const ScreenTransition& t = it->second;
    if (t.from) t.from->Hide(false);
    if (t.to) t.to->Show(false);
    _backStack.push_back(t);
}

void NavigationManager::Back() {
    if (_backStack.empty()) {
        engine::Log::Warning("The UI navigation backstack is empty!");
        return;
    }
    const ScreenTransition t = _backStack.back();
    _backStack.pop_back();
    if (t.from) t.from->Show(true);
    if (t.to) t.to->Hide(true);
}

void ControlsPreviewNavigationManager::OnStart() {
    if (HasTiltInput && !HasTiltInput()) {
        // Erased before BuildGraph, so with a stored 1 the NavigateTo below finds no such id and
        // changes nothing.
        std::erase_if(Transitions, [](const ScreenTransition& t) { return t.Id == "ToTilt"; });
    }
    BuildGraph();
    if (engine::PreferenceStore::Instance().GetInt("ControlsType", 0) == 1) NavigateTo("ToTilt");
}

}  // namespace Scripts::UI::Navigation
