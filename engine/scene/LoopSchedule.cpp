/*
 * Builds the ordered list of loop stages and lets further stages be inserted next to a named one.
 * Both insert forms turn the anchor's name into an index and share one routine that checks the
 * name and the clock before the list changes. A refused stage therefore leaves the schedule as it
 * was.
 */
#include "engine/scene/LoopSchedule.h"

#include "engine/core/Errors.h"

namespace engine {

LoopSchedule::LoopSchedule() {
    using C = StageClock;
    const struct {
        std::string_view name;
        StageClock clock;
    } stages[] = {
        {stages::kPointerInput, C::UnscaledFrame}, {stages::kDevices, C::UnscaledFrame},
        {stages::kActions, C::UnscaledFrame},      {stages::kStepInput, C::FixedStep},
        {stages::kGameplay, C::FixedStep},         {stages::kWheels, C::FixedStep},
        {stages::kStepAnimation, C::FixedStep},    {stages::kPhysicsWorld, C::FixedStep},
        {stages::kStepRoutines, C::FixedStep},     {stages::kStepLate, C::FixedStep},
        {stages::kStepEnd, C::FixedStep},          {stages::kFrameUpdate, C::ScaledFrame},
        {stages::kAnimation, C::ScaledFrame},      {stages::kInverseKinematics, C::ScaledFrame},
        {stages::kRoutines, C::ScaledFrame},       {stages::kVisuals, C::ScaledFrame},
        {stages::kCameras, C::ScaledFrame},        {stages::kAudio, C::UnscaledFrame},
        {stages::kUI, C::UnscaledFrame},           {stages::kRender, C::UnscaledFrame},
        {stages::kSceneLoads, C::UnscaledFrame},
    };
    // The third value is runsAtTimeScaleZero, which is false for the fixed-step stages and true
    // for the rest.
    for (const auto& s : stages) _stages.push_back({std::string(s.name), s.clock, s.clock != C::FixedStep});
}

int LoopSchedule::Find(std::string_view name) const {
    for (size_t i = 0; i < _stages.size(); ++i) {
        if (_stages[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int LoopSchedule::Require(std::string_view name) const {
    const int index = Find(name);
    if (index < 0) throw NotFoundError("Unknown loop stage '" + std::string(name) + "'");
    return index;
}

int LoopSchedule::FirstFixed() const {
    for (size_t i = 0; i < _stages.size(); ++i) {
        if (_stages[i].clock == StageClock::FixedStep) return static_cast<int>(i);
    }
    // Without a fixed-step stage this is the stage count and LastFixed gives -1, so a walk from
    // first to last visits nothing.
    return static_cast<int>(_stages.size());
}

int LoopSchedule::LastFixed() const {
    // The index is unsigned, so it is tested before it is lowered and the loop ends after index 0.
    for (size_t i = _stages.size(); i-- > 0;) {
        if (_stages[i].clock == StageClock::FixedStep) return static_cast<int>(i);
    }
    return -1;
}

int LoopSchedule::InsertAfter(std::string_view anchor, LoopStage stage) {
    return Insert(Require(anchor) + 1, std::move(stage));
}

int LoopSchedule::InsertBefore(std::string_view anchor, LoopStage stage) {
    return Insert(Require(anchor), std::move(stage));
}

int LoopSchedule::Insert(int index, LoopStage stage) {
    if (stage.name.empty() || Find(stage.name) >= 0) {
        throw ArgumentError("The loop stage '" + stage.name + "' already exists or has no name");
    }
    // The fixed block is [first, last]; a fixed stage goes inside it or right at either end, a
    // frame stage outside it.
    const int first = FirstFixed();
    const int last = LastFixed();
    const bool fixed = stage.clock == StageClock::FixedStep;
    // The index is where the new stage will stand. With the block at 3 to 10, indices 4 to 10
    // would split it and take fixed stages alone, while 3 and 11 touch an edge and take either
    // clock.
    const bool inside = index > first && index <= last;
    const bool atEdge = index == first || index == last + 1;
    if (fixed ? !(inside || atEdge) : inside) {
        throw ArgumentError("The loop stage '" + stage.name + "' would break the fixed-step block: " +
                            (fixed ? "a fixed-step stage goes among the fixed-step stages"
                                   : "a frame stage goes before or after the fixed-step stages"));
    }
    if (fixed) stage.runsAtTimeScaleZero = false;  // no physics step runs at time scale 0
    _stages.insert(_stages.begin() + index, std::move(stage));
    return index;
}

}  // namespace engine
