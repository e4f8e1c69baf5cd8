/*
 * Ties game time and background blur to the menu's animation steps: showing stops time before the
 * base class starts its part, and only the end of the hide sets it going again.
 */
#include "game/ui/MenuScreen.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace Scripts::UI::Navigation {

void MenuScreen::Initialize() {
    AnimatedNavigationScreen::Initialize();
    if (Background) Background->SetActive(true);
}

void MenuScreen::Show(bool reentering) {
    GetRuntime().GetTime().SetTimeScale(0.0f);
    AnimatedNavigationScreen::Show(reentering);
}

void MenuScreen::OnShowUpdate(float t) {
    if (_blurVolume) _blurVolume(t);
}

void MenuScreen::OnHideUpdate(float t) {
    // The hide's progress is inverted so the blur fades away: at t = 0.25 its strength is 0.75.
    if (_blurVolume) _blurVolume(1.0f - t);
}

void MenuScreen::OnHideComplete() { GetRuntime().GetTime().SetTimeScale(1.0f); }

}  // namespace Scripts::UI::Navigation
