/*
 * Times the bike through a course's gates by counting calls of Step, and keeps the fastest run as
 * the ghost. Step starts a run at the first gate, records the bike's root and hands over to Finish
 * or Abandon; CaptureBody adds the parts and the rider to the same track once a frame has posed
 * them. A faster run's track moves into _best, which GhostPoseNow reads at the current step count.
 * _gates holds the step at which each gate after the start was passed, so its size also tells
 * which gate is next.
 */
#include "game/runs/TimedRuns.h"

#include <system_error>

#include "engine/anim/Humanoid.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Transform.h"

namespace Scripts::Runs {

namespace {

RigidPose Relative(const engine::Transform& root, const engine::Transform& part) {
    const engine::Quat toRoot = engine::Inverse(root.Rotation());
    // Normalised because rounding in the product can drift, and RunFile refuses a rotation whose
    // length is off by more than 0.001.
    return {engine::Rotate(toRoot, part.Position() - root.Position()), engine::Normalize(toRoot * part.Rotation())};
}

}  // namespace

TimedRuns::TimedRuns(RunCourse course, double fixedStep, std::filesystem::path folder)
    : _course(std::move(course)), _fixedStep(fixedStep), _folder(std::move(folder)) {
    // Has to pass before LoadBest, which builds a file path from the name.
    if (!_course.Valid()) throw engine::ArgumentError("A timed course needs a start and a finish and a plain name");
    LoadBest();
}

TimedRuns::~TimedRuns() = default;

void TimedRuns::SetBike(const engine::Transform& bike, const engine::Humanoid* rider) {
    _bike = &bike;
    _rider = rider;
    // Forgetting the last position keeps the jump from one bike to another from counting as a move
    // through a gate.
    _previous.reset();
}

void TimedRuns::SetParts(std::vector<const engine::Transform*> parts) {
    // RunFile refuses a run with more parts than this, so the surplus is dropped before it can be
    // recorded.
    if (parts.size() > static_cast<size_t>(RunFile::kMaxParts)) parts.resize(RunFile::kMaxParts);
    _parts = std::move(parts);
}

std::filesystem::path TimedRuns::BestFile() const {
    return _folder.empty() ? std::filesystem::path() : _folder / (_course.name + ".run");
}

void TimedRuns::LoadBest() {
    const std::filesystem::path file = BestFile();
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return;
    try {
        _best = std::make_unique<RunRecord>(RunFile::Load(file, _course.name, _fixedStep));
    } catch (const engine::Error& e) {
        // Makes StoreBest move the refused file aside before it writes. _best stays null, so the
        // next finished run counts as the best whatever its time.
        _bestUnreadable = true;
        engine::Log::Warning(std::string(e.what()) + "; riding without a ghost until a run is finished");
    }
}

GhostPose TimedRuns::Capture(bool body) const {
    GhostPose pose;
    pose.bike = {_bike->Position(), _bike->Rotation()};
    if (!body) return pose;
    pose.parts.reserve(_runParts.size());
    for (const engine::Transform* part : _runParts) pose.parts.push_back(Relative(*_bike, *part));
    // Without a rider these poses keep their defaults, and the sample keeps its full size.
    if (_rider) {
        pose.rider = Relative(*_bike, _rider->GetTransform());
        const engine::ModelPose& solved = _rider->SolvedPose();
        for (int i = 0; i < engine::kHumanBoneCount; ++i) {
            const auto bone = static_cast<engine::HumanBone>(i);
            pose.bones[static_cast<size_t>(i)] = {solved.Position(bone), solved.Rotation(bone)};
        }
    }
    return pose;
}

void TimedRuns::Start() {
    _state = RunState::Running;
    _steps = 0;
    _gates.clear();
    _finishedBest = false;
    // A copy for the whole run: the size of a body sample depends on the part count, so a SetParts
    // call during the run takes effect only at the next start.
    _runParts = _parts;
    _track = PoseTrack(static_cast<int>(_runParts.size()));
    _track.AddBike(Capture(false).bike);
    ++_revision;
}

// The reverse of RunRecord::GateSteps: gates at 500, 1200 and 1500 give segments of 500, 700 and
// 300.
std::vector<int64_t> TimedRuns::SegmentSteps() const {
    std::vector<int64_t> out;
    int64_t last = 0;
    for (int64_t g : _gates) {
        out.push_back(g - last);
        last = g;
    }
    return out;
}

void TimedRuns::Finish() {
    _state = RunState::Finished;
    ++_finished;
    ++_revision;
    // A tie keeps the earlier run.
    _finishedBest = !_best || _steps < _best->totalSteps;
    if (!_finishedBest) return;
    // The finish's own step has no frame yet: its body is the last frame's.
    if (_track.BodyDue()) _track.AddBody(Capture(true));
    auto run = std::make_unique<RunRecord>();
    run->course = _course.name;
    run->fixedStep = _fixedStep;
    run->totalSteps = _steps;
    run->segmentSteps = SegmentSteps();
    // Leaves _track moved from. Nothing records into it until Start assigns a new one.
    run->track = std::move(_track);
    _best = std::move(run);
    StoreBest();
}

void TimedRuns::StoreBest() {
    const std::filesystem::path file = BestFile();
    if (file.empty()) return;
    try {
        if (_bestUnreadable) {
            // Kept aside rather than lost, in case someone wants to look at what damaged it.
            std::filesystem::path aside = file;
            aside += ".damaged";
            std::error_code ec;
            std::filesystem::rename(file, aside, ec);
            _bestUnreadable = false;
        }
        RunFile::Save(file, *_best);
    } catch (const engine::Error& e) {
        engine::Log::Warning(std::string(e.what()) + "; the best run is kept for this ride only");
    }
}

void TimedRuns::CaptureBody() {
    // When a frame covers several steps, this one pose fills all the samples they left due.
    if (_state == RunState::Running && _bike && _track.BodyDue()) _track.AddBody(Capture(true));
}

void TimedRuns::Abandon() {
    _state = RunState::Abandoned;
    _track.Clear();
    ++_abandoned;
    ++_revision;
}

void TimedRuns::Step(bool riderDown) {
    if (!_bike) return;
    const engine::Vec3 now = _bike->Position();
    const std::optional<engine::Vec3> from = _previous;
    // Updated ahead of every return below, so the next move starts here even while the rider is
    // down.
    _previous = now;
    if (riderDown) {
        if (_state == RunState::Running) Abandon();
        return;
    }
    const bool started = from && _course.gates.front().CrossedBy(*from, now);
    if (_state != RunState::Running) {
        if (started) Start();
        return;
    }
    if (started) {
        // Back through the start (a second go from the top): the clock starts again.
        Start();
        return;
    }
    // The count and the root go up together, so the track holds _steps + 1 roots; the gate test
    // follows, so a finishing run includes its last one.
    ++_steps;
    _track.AddBike(Capture(false).bike);
    // Tested before the gate, so a run that finishes has at most kMaxSteps - 1 steps, within what
    // Decode accepts.
    if (_steps >= RunFile::kMaxSteps) {
        Abandon();
        return;
    }
    // The 1 skips the start gate: with none passed yet, gates[1] is next. The index stays in range
    // because Finish ends the run at the last gate. A step passes at most one gate.
    const RunGate& next = _course.gates[_gates.size() + 1];
    if (from && next.CrossedBy(*from, now)) {
        _gates.push_back(_steps);
        ++_revision;
        if (_gates.size() == _course.SegmentCount()) Finish();
    }
}

std::optional<int64_t> TimedRuns::GhostDelta(size_t index) const {
    if (!_best || index >= _gates.size()) return std::nullopt;
    const std::vector<int64_t> best = _best->GateSteps();
    // A stored run is matched to the course by name, not by its number of gates, so it may have
    // fewer.
    if (index >= best.size()) return std::nullopt;
    // Passing at step 480 against the ghost's 500 gives -20, which is ahead.
    return _gates[index] - best[index];
}

bool TimedRuns::GhostRiding() const {
    // Past its own finish the ghost is no longer riding, though PoseTrack::At would go on
    // returning its last pose.
    return _state == RunState::Running && _best && !_best->track.Empty() && _steps <= _best->totalSteps;
}

GhostPose TimedRuns::GhostPoseNow() const {
    if (!_best || _best->track.Empty()) return {};
    return _best->track.At(_steps);
}

}  // namespace Scripts::Runs
