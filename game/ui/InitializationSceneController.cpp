/*
 * Runs the start-up steps as one routine, with the preference store as the only link between
 * dialogs and sequence. Accepting a dialog writes a preference, and the routine waits until the
 * matching query reads it as settled. The last step goes to the riding scene without fading out.
 */
#include "game/ui/InitializationSceneController.h"

#include "engine/core/Errors.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/ui/Dialog.h"
#include "game/utilities/Utils.h"

namespace Scripts::UI {

namespace {
engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Instance(); }
}  // namespace

void InitializationSceneController::SaveControlType() { Prefs().SetInt("ControlsType", _selectedControlType); }

bool InitializationSceneController::TermsAccepted() const { return Prefs().GetInt("LicenseAccepted", 0) != 0; }

// Only an equal version counts as seen, so both a newer and an older app show the changelog again.
bool InitializationSceneController::ChangelogSeen() const {
    try {
        // The app's version first: a stored version with fewer parts fails the comparison.
        return Utilities::Utils::CompareVersions(AppVersion, Prefs().GetString("LastSeenChangelogVersion", "0.0.0")) == 0;
    } catch (const engine::ArgumentError&) {
        return false;  // a malformed version counts as not seen
    }
}

// The fallback is -1 because 0 is itself a valid choice.
bool InitializationSceneController::ControlTypeChosen() const { return Prefs().GetInt("ControlsType", -1) >= 0; }

void InitializationSceneController::OnStart() {
    // Must be set before the sequence starts, which compares this version with the stored one and
    // saves it on accept.
    if (AppVersion.empty()) AppVersion = engine::Application::Version();
    if (SetTargetFrameRate) SetTargetFrameRate(Prefs().GetInt("TargetFPS", 60));
    StartRoutine(Sequence());
}

engine::Routine InitializationSceneController::Sequence() {
    auto fadeIn = [this] { return Fades.FadeIn ? Fades.FadeIn(kFadeSeconds) : engine::WaitHandle{}; };
    auto fadeOut = [this] { return Fades.FadeOut ? Fades.FadeOut(kFadeSeconds) : engine::WaitHandle{}; };

    if (!TermsAccepted() && _termsDialog) {
        // Dialog attaches its listeners to the buttons on its first frame, so no co_await may come
        // between activating it and adding them.
        _termsDialog->Object().SetActive(true);
        _termsDialog->AddOnAcceptListener([] { Prefs().SetInt("LicenseAccepted", 1); });
        _termsDialog->AddOnCancelListener([this] {
            if (Quit) Quit();
        });
    }
    co_await fadeIn();
    co_await engine::WaitUntil([this] { return TermsAccepted(); });
    co_await fadeOut();

    if (_termsDialog) _termsDialog->Object().SetActive(false);
    if (!ChangelogSeen() && ChangelogDialog) {
        ChangelogDialog->Object().SetActive(true);
        ChangelogDialog->AddOnAcceptListener([this] { Prefs().SetString("LastSeenChangelogVersion", AppVersion); });
    }
    co_await fadeIn();
    co_await engine::WaitUntil([this] { return ChangelogSeen(); });
    co_await fadeOut();

    if (ChangelogDialog) ChangelogDialog->Object().SetActive(false);
    if (!ControlTypeChosen() && ControlTypeSelectorLayout) ControlTypeSelectorLayout->SetActive(true);
    co_await fadeIn();
    co_await engine::WaitUntil([this] { return ControlTypeChosen(); });

    _finished = true;
    if (LoadRidingScene) LoadRidingScene();
}

}  // namespace Scripts::UI
