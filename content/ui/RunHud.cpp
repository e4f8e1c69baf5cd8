/*
 * Shows the run clock, the split list and the trick feed over the ride. A build function lays out
 * the panels and texts once and hands their pointers to a view component, which reads the run and
 * trick sources on each frame and changes neither. The split lines are rebuilt when the run's
 * revision number changes, while the clock and the feed are rewritten frame by frame. Times are
 * counted in fixed simulation steps and scaled by the step length, so notices and fades follow
 * game time.
 */
#include "content/ui/RunHud.h"

#include <algorithm>
#include <string>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/runs/RunTimes.h"
#include "game/runs/TimedRuns.h"
#include "game/tricks/TrickFeed.h"

namespace Content::Ui {

using engine::Color;
using engine::Vec2;
using Scripts::Runs::RunState;

namespace {

const char* kAhead = "#7CE38B";   // green: ahead of the ghost
const char* kBehind = "#FF7A6B";  // red: behind it

// A delta of zero counts as ahead and comes out green. The colour is a rich-text tag inside the
// string, so one text can mix white times with coloured deltas.
std::string Delta(int64_t steps, double step) {
    return std::string("<color=") + (steps <= 0 ? kAhead : kBehind) + ">" + Scripts::Runs::FormatRunDelta(steps, step) +
           "</color>";
}

engine::Text& AddText(engine::SceneObject& parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size, float fontSize,
                      engine::TextAlign align, engine::TextVerticalAlign vertical) {
    // The box hangs from its top centre: the offset places the top edge and the height extends
    // downwards.
    engine::SceneObject& o = parent.CreateChild(name);
    o.AddComponent<engine::RectTransform>().Place(anchor, offset, size, Vec2(0.5f, 1.0f));
    auto& t = o.AddComponent<engine::Text>();
    t.fontSize = fontSize;
    t.bold = true;
    t.align = align;
    t.verticalAlign = vertical;
    t.color = Color{1.0f, 1.0f, 1.0f, 0.96f};
    return t;
}

}  // namespace

void RunHudView::OnFrame() {
    UpdateRun();
    UpdateFeed();
}

// The revision block must come first: it sets the notice deadline that the abandoned state is
// tested against further down in the same call.
void RunHudView::UpdateRun() {
    if (!runs || !clock || !splits) return;
    const double step = runs->FixedStep();
    const int64_t now = GetRuntime().GetTime().StepCount();
    const RunState state = runs->State();
    // The seen revision starts at the largest 64-bit value, so a first revision of 0 still differs
    // and the lines get built on the first frame.
    if (runs->Revision() != _seenRevision) {
        _seenRevision = runs->Revision();
        if (state == RunState::Finished || state == RunState::Abandoned) {
            // Seconds become steps here: 4 s at a step of 0.02 s ends the notice 200 steps from
            // now.
            _noticeUntil = now + static_cast<int64_t>(settings.noticeSeconds / step);
        }
        // The splits change only at a gate, a start, a finish or an abandon.
        std::string lines;
        const std::vector<int64_t>& gates = runs->GateSteps();
        const size_t checkpoints = runs->Course().CheckpointCount();
        for (size_t i = 0; i < gates.size(); ++i) {
            // Gates are the checkpoints followed by the finish. With three checkpoints, indices 0
            // to 2 read "Split 1" to "Split 3" and index 3 reads "Finish".
            const bool finish = i == checkpoints;
            std::string line = finish ? "Finish  " : "Split " + std::to_string(i + 1) + "  ";
            // Gate steps count from the start of the run, so subtracting the previous gate leaves
            // the section's own time: gates at 600 and 1000 steps show as 600 and 400.
            line += Scripts::Runs::FormatRunTime(gates[i] - (i ? gates[i - 1] : 0), step);
            if (auto d = runs->GhostDelta(i)) line += "  " + Delta(*d, step);
            lines += (lines.empty() ? "" : "\n") + line;
        }
        if (state == RunState::Finished && runs->FinishedBest()) lines += "\nNew best";
        // While waiting, the best time replaces whatever lines were gathered above instead of
        // joining them.
        if (state == RunState::Waiting && runs->Best()) {
            lines = "Best " + Scripts::Runs::FormatRunTime(runs->Best()->totalSteps, step);
        }
        splits->text = lines;
    }
    if (splitsPanel) {
        // Lines are separated, not ended, by newlines, so the count is one more than the newlines.
        // Empty text must be caught apart, or it would count as one line.
        const size_t count = splits->text.empty() ? 0 : 1 + std::count(splits->text.begin(), splits->text.end(), '\n');
        splitsPanel->color.a = count ? 0.55f : 0.0f;
        // Three lines at size 19 give 3 * 19 * 1.3 + 10 = 84.1; the extra 10 is the padding above
        // and below the text.
        splitsPanel->Object().GetComponent<engine::RectTransform>()->sizeDelta.y = static_cast<float>(count) * settings.splitSize * 1.3f + 10.0f;
    }
    std::string text;
    switch (state) {
        case RunState::Running: text = Scripts::Runs::FormatRunTime(runs->RunSteps(), step); break;
        // The finished run's time stays until the next start.
        case RunState::Finished: text = Scripts::Runs::FormatRunTime(runs->RunSteps(), step); break;
        case RunState::Abandoned: text = now < _noticeUntil ? "Run abandoned" : ""; break;
        case RunState::Waiting: break;
    }
    // Clearing the text itself is enough, because the lines are not rebuilt until the revision
    // changes again.
    if (state == RunState::Abandoned && now >= _noticeUntil) splits->text.clear();
    clock->text = text;
    if (clockPanel) clockPanel->color.a = text.empty() ? 0.0f : 0.55f;
}

// Does not depend on the timed runs, so landings appear without a course too.
void RunHudView::UpdateFeed() {
    if (!tricks || !feed) return;
    const double step = GetRuntime().GetTime().FixedDeltaTimeExact();
    const int64_t now = GetRuntime().GetTime().StepCount();
    const auto& landed = tricks->Landed();
    std::string text;
    int shown = 0;
    float alpha = 0.0f;
    // Walks from the newest landing back and puts each older one in front, which leaves the newest
    // at the bottom. Stopping at the first expired landing relies on the list being in order of
    // time.
    for (auto it = landed.rbegin(); it != landed.rend() && shown < settings.trickLines; ++it) {
        const double age = static_cast<double>(now - it->step) * step;
        if (age > settings.trickSeconds) break;
        text = it->Text() + (text.empty() ? "" : "\n") + text;
        // The newest landing sets the fade: the names leave together.
        if (shown == 0) alpha = std::clamp(static_cast<float>((settings.trickSeconds - age) / settings.trickFade), 0.0f, 1.0f);
        ++shown;
    }
    feed->text = text;
    // With the default 3 s and 0.6 s fade, a newest landing aged 2.7 s gives 0.3 / 0.6 = 0.5, so
    // the text is drawn at 0.48. With nothing to show, alpha stays 0.
    feed->color.a = 0.96f * alpha;
}

RunHudView& BuildRunHud(engine::SceneObject& canvas, const Scripts::Runs::TimedRuns* runs,
                        const Scripts::Tricks::TrickFeed& tricks, const RunHudSettings& settings) {
    engine::ActivationBatch batch(canvas.GetRuntime());
    engine::SceneObject& info = canvas.CreateChild("RunInfo");
    info.AddComponent<engine::RectTransform>().Stretch();
    info.AddComponent<engine::SafeAreaFitter>();

    engine::SceneObject& panel = info.CreateChild("ClockPanel");
    panel.AddComponent<engine::RectTransform>().Place(Vec2(0.5f, 1.0f), Vec2(0.0f, -12.0f),
                                                      Vec2(200.0f, settings.clockSize * 1.5f), Vec2(0.5f, 1.0f));
    auto& backdrop = panel.AddComponent<engine::UiImage>();
    backdrop.color = Color{0.06f, 0.08f, 0.10f, 0.55f};
    backdrop.cornerRadius = 10.0f;
    // The panel lies over the riding screen, so it must not take touches meant for what is below
    // it.
    backdrop.raycastTarget = false;

    auto& view = info.AddComponent<RunHudView>();
    view.runs = runs;
    // The view keeps a pointer to the caller's feed, which must therefore outlive it.
    view.tricks = &tricks;
    view.settings = settings;
    view.clockPanel = &backdrop;
    view.clock = &AddText(panel, "RunClock", Vec2(0.5f, 1.0f), Vec2(0.0f), Vec2(200.0f, settings.clockSize * 1.5f),
                          settings.clockSize, engine::TextAlign::Center, engine::TextVerticalAlign::Middle);
    engine::SceneObject& splitsPanel = info.CreateChild("SplitsPanel");
    // Starts with no height and no opacity; UpdateRun sets both from the line count. At clock size
    // 30 the clock panel spans 12 to 57 from the top, and this one begins at 63.
    splitsPanel.AddComponent<engine::RectTransform>().Place(Vec2(0.5f, 1.0f), Vec2(0.0f, -18.0f - settings.clockSize * 1.5f),
                                                            Vec2(300.0f, 0.0f), Vec2(0.5f, 1.0f));
    auto& splitsBackdrop = splitsPanel.AddComponent<engine::UiImage>();
    splitsBackdrop.color = Color{0.06f, 0.08f, 0.10f, 0.0f};
    splitsBackdrop.cornerRadius = 8.0f;
    splitsBackdrop.raycastTarget = false;
    view.splitsPanel = &splitsBackdrop;
    // Starts 5 below the panel's top edge, half of the 10 that UpdateRun adds to the height.
    view.splits = &AddText(info, "RunSplits", Vec2(0.5f, 1.0f), Vec2(0.0f, -23.0f - settings.clockSize * 1.5f),
                           Vec2(300.0f, settings.splitSize * 1.3f * 6.0f), settings.splitSize, engine::TextAlign::Center,
                           engine::TextVerticalAlign::Top);
    // Bottom alignment keeps the newest landing in place while older lines stack above it. The box
    // is sized for three lines, so a larger trickLines needs a taller box.
    view.feed = &AddText(info, "TrickFeed", Vec2(0.5f, 0.72f), Vec2(0.0f), Vec2(520.0f, settings.trickSize * 1.3f * 3.0f),
                         settings.trickSize, engine::TextAlign::Center, engine::TextVerticalAlign::Bottom);
    return view;
}

}  // namespace Content::Ui
