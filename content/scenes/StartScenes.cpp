/*
 * Registers the two start-up scenes with the scene manager and holds the loading tips. Each scene
 * is given as a builder that fills the Scene it is handed. BuildLoading wires up LoadingScene
 * last, since it needs pointers to the tip text and the spinner's indicator created before it.
 */
#include "content/scenes/StartScenes.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DpCanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/SceneLoader.h"

namespace Content {

using engine::Color;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;

namespace {

constexpr Color kBackground{0.09f, 0.11f, 0.10f, 1.0f};
constexpr Color kAccent{0.86f, 0.55f, 0.22f, 1.0f};

// Adds the RectTransform at once, so callers can dereference GetComponent for it without a null
// check.
SceneObject& Node(SceneObject& parent, const std::string& name) {
    SceneObject& o = parent.CreateChild(name);
    o.AddComponent<RectTransform>();
    return o;
}

void BuildLoading(engine::Scene& scene) {
    SceneObject& canvas = scene.CreateObject("Loading Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<engine::Canvas>().sortingOrder = 100;
    canvas.AddComponent<engine::DpCanvasScaler>();

    SceneObject& background = Node(canvas, "Background");
    background.GetComponent<RectTransform>()->Stretch();
    background.AddComponent<engine::UiImage>().color = kBackground;

    // The spinner: a ring with a bright arc that turns.
    SceneObject& spinner = Node(canvas, "Progress");
    // The spinner spans 24 ± 28, so -4 to 52 about the centre, and the tip below spans -48 ± 24,
    // so -72 to -24, which leaves 20 units between them.
    spinner.GetComponent<RectTransform>()->Place(Vec2(0.5f, 0.5f), Vec2(0.0f, 24.0f), Vec2(56.0f));
    SceneObject& arc = Node(spinner, "Arc");
    arc.GetComponent<RectTransform>()->Stretch();
    auto& ring = arc.AddComponent<engine::UiImage>();
    ring.circle = true;
    ring.color = Color{1.0f, 1.0f, 1.0f, 0.06f};
    ring.borderWidth = 5.0f;
    ring.borderColor = Color{1.0f, 1.0f, 1.0f, 0.25f};
    SceneObject& dot = Node(arc, "Dot");
    // Anchored to the ring's top edge and moved in by 2.5, half the ring's borderWidth of 5; as a
    // child of the arc, the dot is carried round when the spinner turns.
    dot.GetComponent<RectTransform>()->Place(Vec2(0.5f, 1.0f), Vec2(0.0f, -2.5f), Vec2(12.0f));
    auto& head = dot.AddComponent<engine::UiImage>();
    head.circle = true;
    head.color = kAccent;
    auto& indicator = spinner.AddComponent<Scripts::Scenes::CircularIndeterminateProgressIndicator>();
    indicator._timeBetweenCycles = 0.1f;

    SceneObject& tip = Node(canvas, "Tip");
    tip.GetComponent<RectTransform>()->Place(Vec2(0.5f, 0.5f), Vec2(0.0f, -48.0f), Vec2(560.0f, 48.0f));
    auto& text = tip.AddComponent<engine::Text>();
    text.fontSize = 18.0f;
    text.align = engine::TextAlign::Center;
    // Alpha starts at 0, so the tip is invisible until the text's colour changes.
    text.color = Color{1.0f, 1.0f, 1.0f, 0.0f};

    auto& loading = canvas.AddComponent<Scripts::Scenes::LoadingScene>();
    loading._tipsText = &text;
    loading._progressIndicator = &indicator;
    loading._tips = LoadingTips();
}

}  // namespace

const std::vector<std::string>& LoadingTips() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> s_tips = {
        "Lean back before a drop: the rear wheel should land first or together with the front.",
        "Preload the fork just before the lip to pop higher off a kicker.",
        "Drag the rear brake through loose corners; the front brake does the stopping.",
        "Crashed? Respawn puts you back at the last marker you set.",
        "Pedal into the take-off, then stop pedalling and stay loose in the air.",
    };
    return s_tips;
}

void RegisterStartScenes(engine::SceneManager& scenes, const std::string& target) {
    // target is captured by value because the builder can run after this call has returned, when
    // the reference, perhaps to the temporary made for the default "Park", no longer holds.
    scenes.Register(StartSceneNames::kInit, [target](engine::Scene& scene) {
        scene.CreateObject("Initialisation").AddComponent<Scripts::Scenes::Initialisation>()._targetScene = target;
    });
    scenes.Register(StartSceneNames::kLoading, BuildLoading);
}

}  // namespace Content
