#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {
class Scene;
class SceneObject;
class Text;
class UiImage;
}  // namespace engine

namespace Scripts::Runs {
class TimedRuns;
}
namespace Scripts::Tricks {
class TrickFeed;
}

namespace Content::Ui {

struct RunHudSettings {
    float clockSize = 30.0f;     // run time (dp)
    float splitSize = 19.0f;     // split lines (dp)
    float trickSize = 24.0f;     // trick names (dp)
    float trickSeconds = 3.0f;   // how long a landing's names stay (s of game time)
    float trickFade = 0.6f;      // their fade at the end of that (s)
    float noticeSeconds = 4.0f;  // "Run abandoned" and the finish line stay this long (s)
    int trickLines = 3;          // landings shown at once, newest at the bottom
};

// Writes the run clock, the splits against the ghost and the trick feed into their texts every
// frame, from the session's timed runs (null: no course, the clock stays empty) and trick feed.
class RunHudView : public engine::CopyableComponent<RunHudView> {
public:
    const Scripts::Runs::TimedRuns* runs = nullptr;
    const Scripts::Tricks::TrickFeed* tricks = nullptr;
    engine::Text* clock = nullptr;
    engine::Text* splits = nullptr;
    engine::Text* feed = nullptr;
    engine::UiImage* clockPanel = nullptr;
    engine::UiImage* splitsPanel = nullptr;
    RunHudSettings settings;

    uint8_t LoopHooks() const override { return kFrameHook; }

protected:
    void OnFrame() override;

private:
    void UpdateRun();
    void UpdateFeed();
    uint64_t _seenRevision = ~0ull;
    int64_t _noticeUntil = 0;
};

// The run clock and splits at the top of the screen, the trick feed above the middle; on a child
// "RunInfo" of the scene's "Canvas" (outside the controls, so hiding them keeps these).
RunHudView& BuildRunHud(engine::SceneObject& canvas, const Scripts::Runs::TimedRuns* runs,
                        const Scripts::Tricks::TrickFeed& tricks, const RunHudSettings& settings = {});

}  // namespace Content::Ui
