#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Where the UI's per-frame work runs: OnFrame in the loop's UI stage (unscaled, also while the
// game is paused), after the game's frame updates and before drawing.
inline Component::LoopPlacement UiFramePlacement() {
    Component::LoopPlacement p;
    p.frame = stages::kUI;
    return p;
}

}  // namespace engine
