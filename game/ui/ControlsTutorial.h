#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "game/utilities/CallbackList.h"

namespace engine {
class CanvasGroup;
class Mask;
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine

namespace Scripts::UI::Navigation {
class NavigationManager;
}

namespace Scripts::UI::Tutorial {

// The tutorial's description label: placed at one of four places of the screen, faded out and in
// again around a change of text.
class ControlText : public engine::Component {
public:
    enum class Position { CENTER = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

    uint8_t LoopHooks() const override { return 0; }
    void UpdateText(const std::string& description, Position position, float transitionTime);
    engine::Text* Label() const { return _text; }

protected:
    void OnCreate() override;
    void OnDestroy() override { _fade.Kill(); }

private:
    engine::Text* _text = nullptr;
    engine::CanvasGroup* _group = nullptr;
    engine::Tween _fade;
};

// One page of the tutorial: a text and the controls it reveals through holes in the overlay.
class ControlPage {
public:
    std::string _description;
    ControlText::Position _descriptionPosition = ControlText::Position::CENTER;
    std::vector<engine::RectTransform*> _controls;

    const std::string& Description() const { return _description; }
    ControlText::Position DescriptionPosition() const { return _descriptionPosition; }
    const std::vector<engine::RectTransform*>& Cutouts() const { return _cutouts; }

    void Init(engine::SceneObject* cutoutTemplate, engine::SceneObject* mask, ControlText* text);
    void SetTransitionCounter(std::function<void(int)> counter) { _updateTransitionCounter = std::move(counter); }
    void Show(float duration);
    void Hide(float duration);

private:
    void Scale(engine::RectTransform& hole, float to, float duration, bool destroyAtEnd);

    std::vector<engine::RectTransform*> _cutouts;
    std::function<void(int)> _updateTransitionCounter;
    engine::SceneObject* _cutoutTemplate = nullptr;
    engine::SceneObject* _cutoutMask = nullptr;
    ControlText* _text = nullptr;
};

// Explains the on-screen controls of the chosen control type page by page. The game stands
// still, its input is off and its sound paused behind a dark overlay; on each page holes in the
// overlay show the controls the page is about. Opens by itself on the first ride.
class ControlsTutorial : public engine::Component {
public:
    static constexpr float s_pageTransitionTime = 0.5f;

    engine::SceneObject* TiltLayout = nullptr;
    engine::SceneObject* TouchLayout = nullptr;
    std::vector<ControlPage> TiltLayoutControlPages;
    std::vector<ControlPage> TouchLayoutControlsPages;
    engine::SceneObject* _cutoutTemplate = nullptr;  // one hole of the overlay
    // Pauses (true) and resumes the game's sound; none where there is no sound.
    std::function<void(bool)> PauseAudio;
    // Called when the riding scene has faded in; the tutorial hooks its first opening on it.
    std::function<void(std::function<void()>)> OnFadeInComplete;

    uint8_t LoopHooks() const override { return 0; }

    void StartTutorial();
    void NextControl();
    Utilities::CallbackToken SubscribeTutorialEnd(std::function<void()> action) { return _onTutorialEnd.Add(std::move(action)); }
    void UnsubscribeTutorialEnd(Utilities::CallbackToken token) { _onTutorialEnd.Remove(token); }

    int ActualControl() const { return _actualControl; }
    bool Transitioning() const { return _transitioningPages > 0; }
    const std::vector<ControlPage>& SelectedPages() const { return *_selectedControlPages; }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void Complete();
    void SetInputEnabled(bool enabled);

    ControlText* _descriptionText = nullptr;
    engine::Mask* _overlay = nullptr;
    Navigation::NavigationManager* _navManager = nullptr;
    std::vector<ControlPage>* _selectedControlPages = &TouchLayoutControlsPages;
    Utilities::CallbackList<> _onTutorialEnd;
    int _actualControl = -1;
    int _transitioningPages = 0;
    bool _isFirstTutorial = false;
};

}  // namespace Scripts::UI::Tutorial
