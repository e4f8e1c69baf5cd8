/*
 * Builds the replay bar on the HUD's canvas and updates it. BuildReplayTimeline creates the nodes
 * once and returns pointers to the parts that change; Show then writes only the fill's size and
 * the status text. The nodes belong to the scene, so the returned struct must not be used after
 * they are destroyed.
 */
#include "content/ui/ReplayTimeline.h"

#include <algorithm>

#include "content/ui/UiKit.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Content::Ui {

using engine::SceneObject;
using engine::Vec2;

namespace {
constexpr float kTrackWidth = 900.0f;
constexpr float kTrackHeight = 10.0f;
}  // namespace

void ReplayTimeline::Show(float fraction, const std::string& text) const {
    // Fractions out of range are clamped: 0.25 gives a width of 225, 1.3 gives the full 900.
    if (fill) fill->sizeDelta = Vec2(kTrackWidth * std::clamp(fraction, 0.0f, 1.0f), kTrackHeight);
    if (status) status->text = text;
}

ReplayTimeline BuildReplayTimeline(const RidingHud& hud) {
    ReplayTimeline timeline;
    SceneObject& root = UiNode(*hud.canvasObject, "ReplayTimeline");
    RectOf(root).Place(Vec2(0.5f, 0.0f), Vec2(0.0f, 60.0f), Vec2(kTrackWidth + 40.0f, 84.0f));
    Fill(root, Look::kPanel, 12.0f);
    SceneObject& track = UiNode(root, "Track");
    RectOf(track).Place(Vec2(0.5f, 0.0f), Vec2(0.0f, 22.0f), Vec2(kTrackWidth, kTrackHeight));
    Fill(track, Look::kButton, 5.0f);
    SceneObject& played = UiNode(track, "Played");
    // Anchor and pivot are both at the left middle, so a growing width extends to the right only.
    RectOf(played).Place(Vec2(0.0f, 0.5f), Vec2(0.0f), Vec2(0.0f, kTrackHeight), Vec2(0.0f, 0.5f));
    Fill(played, Look::kAccent, 5.0f);
    SceneObject& line = UiNode(root, "Status");
    RectOf(line).Place(Vec2(0.5f, 1.0f), Vec2(0.0f, -26.0f), Vec2(kTrackWidth, 30.0f));
    engine::Text& status = Label(line, "Text", "", 17.0f, engine::TextAlign::Center);
    timeline.root = &root;
    timeline.fill = &RectOf(played);
    timeline.status = &status;
    return timeline;
}

}  // namespace Content::Ui
