#pragma once

#include <string>

#include "content/ui/RidingHud.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace Content::Ui {

// The replay's timeline along the bottom of the screen: a track with the played part filled in,
// and a line saying where the replay is, how fast it runs and which keys do what.
struct ReplayTimeline {
    engine::SceneObject* root = nullptr;
    engine::RectTransform* fill = nullptr;  // the played part of the track
    engine::Text* status = nullptr;

    // `fraction` of the ride played (0..1), and the line of text.
    void Show(float fraction, const std::string& text) const;
};

ReplayTimeline BuildReplayTimeline(const RidingHud& hud);

}  // namespace Content::Ui
