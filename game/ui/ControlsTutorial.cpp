/*
 * Runs a paged tutorial over a stopped game. StartTutorial picks the page list for the stored
 * control type, stops the clock and the input, and lets NextControl show the first page; further
 * calls swap pages and finally end the run. The pages share one counter, raised when a hole starts
 * to scale and lowered when it is done, and NextControl ignores calls while it is above zero. The
 * tweens use unscaled time, since with a time scale of zero they would otherwise stand still.
 */
#include "game/ui/ControlsTutorial.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/NavigationManager.h"

namespace Scripts::UI::Tutorial {

namespace {

struct TextPlace {
    engine::Vec2 pivot, anchorMin, anchorMax;
};

TextPlace PlacementOf(ControlText::Position position) {
    switch (position) {
        case ControlText::Position::CENTER: return {{0.5f, 0.5f}, {0.3f, 0.375f}, {0.7f, 0.625f}};
        case ControlText::Position::BOTTOM: return {{0.5f, 0.0f}, {0.3f, 0.0f}, {0.7f, 0.25f}};
        case ControlText::Position::LEFT: return {{0.2f, 0.5f}, {0.1f, 0.375f}, {0.5f, 0.625f}};
        case ControlText::Position::RIGHT: return {{0.8f, 0.5f}, {0.5f, 0.375f}, {0.9f, 0.625f}};
    }
    throw engine::ArgumentError("Unknown position " + std::to_string(static_cast<int>(position)));
}

}  // namespace

void ControlText::OnCreate() {
    _text = Object().GetComponent<engine::Text>();
    _group = Object().GetComponent<engine::CanvasGroup>();
    if (!_group) _group = &Object().AddComponent<engine::CanvasGroup>();
}

// Splits the time into two halves: fade to zero, change text and place while invisible, fade back
// to one. A transition of 0.5 s gives 0.25 s each way. The first half starts from the current
// alpha, so a call in the middle of a fade goes on without a jump.
void ControlText::UpdateText(const std::string& description, Position position, float transitionTime) {
    _fade.Kill();
    engine::CanvasGroup* group = _group;
    const float half = transitionTime * 0.5f;
    _fade = engine::Tweens::Of(GetRuntime())
                .To(group->alpha, 0.0f, half, [group](const float& a) { group->alpha = a; })
                .SetUnscaledTime();
    _fade.OnComplete([this, description, position, half, group] {
        if (_text) _text->text = description;
        const TextPlace p = PlacementOf(position);
        if (auto* rect = Object().GetComponent<engine::RectTransform>()) {
            rect->pivot = p.pivot;
            rect->anchorMin = p.anchorMin;
            rect->anchorMax = p.anchorMax;
            // With zero offsets the rectangle fills exactly the area between its anchors.
            rect->SetOffsets(engine::Vec2(0.0f), engine::Vec2(0.0f));
        }
        // Kept in the same member as the first half, so that the Kill in a new call or in
        // OnDestroy reaches whichever half is running.
        _fade = engine::Tweens::Of(GetRuntime())
                    .To(0.0f, 1.0f, half, [group](const float& a) { group->alpha = a; })
                    .SetUnscaledTime();
    });
}

void ControlPage::Init(engine::SceneObject* cutoutTemplate, engine::SceneObject* mask, ControlText* text) {
    _cutoutTemplate = cutoutTemplate;
    _cutoutMask = mask;
    _text = text;
}

// The text changes even without a template or a mask; the page then has no holes and leaves the
// transition counter alone.
void ControlPage::Show(float duration) {
    if (_text) _text->UpdateText(_description, _descriptionPosition, duration);
    if (!_cutoutTemplate || !_cutoutMask) return;
    engine::Runtime& runtime = _cutoutMask->GetRuntime();
    auto* overlayRect = _cutoutMask->GetComponent<engine::RectTransform>();
    for (engine::RectTransform* control : _controls) {
        if (!control) continue;
        engine::SceneObject& hole = runtime.Scenes().Instantiate(*_cutoutTemplate, *_cutoutMask);
        hole.SetActive(true);
        auto* rect = hole.GetComponent<engine::RectTransform>();
        // A square on the control's centre whose side is the control's diagonal, so that a
        // circular hole uncovers all of it.
        const engine::Rect r = control->CanvasRect();
        const engine::Rect o = overlayRect ? overlayRect->CanvasRect() : engine::Rect{};
        // A control of 60 by 80 gets a hole with a side of 100.
        const float side = std::sqrt(r.width * r.width + r.height * r.height);
        rect->anchorMin = rect->anchorMax = engine::Vec2(0.0f);
        rect->pivot = engine::Vec2(0.5f);
        // The hole is anchored at the overlay's origin, so the control's centre is taken relative
        // to it: x 100 and width 60 under an overlay at x 20 give 110.
        rect->anchoredPosition = engine::Vec2(r.x + r.width * 0.5f - o.x, r.y + r.height * 0.5f - o.y);
        rect->sizeDelta = engine::Vec2(side);
        rect->scale = 0.0f;
        // The toolkit's inverse mask cuts one hole per graphic: the first hole of a page carries
        // the dark shade (its child "Shade"), the others only their ring.
        if (!_cutouts.empty()) {
            if (engine::SceneObject* shade = hole.FindChild("Shade")) shade->SetActive(false);
        }
        _cutouts.push_back(rect);
    }
    for (engine::RectTransform* hole : _cutouts) Scale(*hole, 1.0f, duration, false);
}

void ControlPage::Hide(float duration) {
    // The list is emptied before the holes have shrunk, so a following Show counts its own first
    // hole as the first and leaves its shade on. The old holes live on until their scaling ends.
    const std::vector<engine::RectTransform*> holes = std::move(_cutouts);
    _cutouts.clear();
    for (engine::RectTransform* hole : holes) Scale(*hole, 0.0f, duration, true);
}

void ControlPage::Scale(engine::RectTransform& hole, float to, float duration, bool destroyAtEnd) {
    if (_updateTransitionCounter) _updateTransitionCounter(1);
    engine::RectTransform* rect = &hole;
    // The callback holds its own copy of the counter and the hole's pointer, so it needs nothing
    // from the page when it runs.
    auto counter = _updateTransitionCounter;
    auto finish = [rect, counter, destroyAtEnd] {
        if (counter) counter(-1);
        if (destroyAtEnd) rect->GetRuntime().Destroy(rect->Object());
    };
    // Without a duration everything happens inside the call: the counter is level again on return,
    // and no tween is left behind.
    if (duration <= 0.0f) {
        rect->scale = to;
        finish();
        return;
    }
    engine::Tweens::Of(hole.GetRuntime())
        .To(rect->scale, to, duration, [rect](const float& s) { rect->scale = s; })
        .SetEasing(engine::Easing::OutQuint)
        .SetUnscaledTime()
        .OnComplete(finish);
}

void ControlsTutorial::OnCreate() {
    _overlay = Object().GetComponentInChildren<engine::Mask>(true);
    _descriptionText = Object().GetComponentInChildren<ControlText>(true);
    _navManager = Object().GetComponentInParent<Navigation::NavigationManager>();
    for (engine::SceneObject* child : Object().Children()) child->SetActive(true);
}

void ControlsTutorial::OnStart() {
    auto counter = [this](int d) { _transitioningPages += d; };
    engine::SceneObject* mask = _overlay ? &_overlay->Object() : nullptr;
    for (std::vector<ControlPage>* pages : {&TiltLayoutControlPages, &TouchLayoutControlsPages}) {
        for (ControlPage& page : *pages) {
            page.Init(_cutoutTemplate, mask, _descriptionText);
            page.SetTransitionCounter(counter);
        }
    }
    _isFirstTutorial = engine::PreferenceStore::Instance().GetInt("ControlsTutorialCompleted", 0) == 0;
    if (_isFirstTutorial && OnFadeInComplete) {
        OnFadeInComplete([this] {
            if (_navManager) _navManager->NavigateTo("UiToTutorial");
        });
    }
}

void ControlsTutorial::SetInputEnabled(bool enabled) {
    auto* input = GetRuntime().FindService<engine::InputSystem>();
    if (!input || !input->Actions()) return;
    if (enabled) {
        input->Actions()->Enable();
    } else {
        input->Actions()->Disable();
    }
}

void ControlsTutorial::StartTutorial() {
    const int type = engine::PreferenceStore::Instance().GetInt("ControlsType", 0);
    if (TiltLayout) TiltLayout->SetActive(type == 1);
    if (TouchLayout) TouchLayout->SetActive(type == 0);
    if (type == 1) {
        _selectedControlPages = &TiltLayoutControlPages;
    } else if (type == 0) {
        _selectedControlPages = &TouchLayoutControlsPages;
    } else {
        throw engine::ArgumentError("Control type is not supported!");
    }
    // The checks on type and pages come before the clock, input and sound are stopped, so a throw
    // here does not leave the game frozen.
    if (_selectedControlPages->empty()) {
        throw engine::NullReferenceError("No control pages, if this is intentional disable the ControlsTutorial component");
    }
    GetRuntime().GetTime().SetTimeScale(0.0f);
    SetInputEnabled(false);
    if (PauseAudio) PauseAudio(true);
    // Read again, because a run completed since OnStart has set the preference. Complete() decides
    // by this value whether to restore the time scale.
    _isFirstTutorial = engine::PreferenceStore::Instance().GetInt("ControlsTutorialCompleted", 0) == 0;
    Object().SetActive(true);
    NextControl();
}

// An index of -1 means that no page is open. With three pages, the first three accepted calls show
// pages 0, 1 and 2, and the fourth closes the last one and completes the tutorial.
void ControlsTutorial::NextControl() {
    if (_transitioningPages > 0) return;
    std::vector<ControlPage>& pages = *_selectedControlPages;
    if (_actualControl < 0) {
        pages[0].Show(s_pageTransitionTime);
        _actualControl = 0;
    } else if (_actualControl == static_cast<int>(pages.size()) - 1) {
        // Hidden without a transition, because Complete() deactivates the object in the same call.
        pages[_actualControl].Hide(0.0f);
        if (_descriptionText) _descriptionText->UpdateText("", ControlText::Position::CENTER, 0.0f);
        _actualControl = -1;
        Complete();
    } else {
        pages[_actualControl].Hide(s_pageTransitionTime);
        pages[_actualControl + 1].Show(s_pageTransitionTime);
        ++_actualControl;
    }
}

// _isFirstTutorial keeps the value read at the start, so storing the completion first does not
// affect the time scale below. Listeners run last, when input is back on and the navigation has
// stepped back.
void ControlsTutorial::Complete() {
    engine::PreferenceStore::Instance().SetInt("ControlsTutorialCompleted", 1);
    Object().SetActive(false);
    if (PauseAudio) PauseAudio(false);
    // A later run comes from the menu, which restores the time scale when it closes.
    if (_isFirstTutorial) GetRuntime().GetTime().SetTimeScale(1.0f);
    SetInputEnabled(true);
    if (_navManager) _navManager->Back();
    _onTutorialEnd();
}

}  // namespace Scripts::UI::Tutorial
