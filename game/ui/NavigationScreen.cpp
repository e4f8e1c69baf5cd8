/*
 * Shows and hides a screen at once through its object's active flag; the direction argument makes
 * no difference here.
 */
#include "game/ui/NavigationScreen.h"

#include "engine/scene/SceneObject.h"

namespace Scripts::UI::Navigation {

void NavigationScreen::Initialize() { Object().SetActive(IsDefault); }

void NavigationScreen::Show(bool) { Object().SetActive(true); }

void NavigationScreen::Hide(bool) { Object().SetActive(false); }

bool NavigationScreen::IsShown() const { return Object().ActiveSelf(); }

}  // namespace Scripts::UI::Navigation
