#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "game/runs/PoseTrack.h"
#include "game/runs/RunCourse.h"
#include "game/runs/RunFile.h"

namespace engine {
class Humanoid;
class Transform;
}  // namespace engine

namespace Scripts::Runs {

enum class RunState { Waiting, Running, Finished, Abandoned };

// Timed runs over one course. Once per physics step (after the bike's) it follows the bike's root
// through the gates: passing the start gate starts a run (again, if one was on), the checkpoints
// must follow in order, the finish ends it. Times are whole physics steps of simulated time. While
// a run is on, the bike's and rider's poses are recorded each step; a finished run that beats the
// stored best becomes the best (kept in `folder`, one file per course), and the best rides along
// the next runs as the ghost, step for step from its own start.
//
// A crash or any respawn (to the start, the marker, a rollback) during a run abandons it: its time
// no longer says how fast the trail was ridden, and a run resumed from a marker or five seconds back
// would be a shortcut. The player rides through the start gate again for a new run.
class TimedRuns {
public:
    // `folder` empty: nothing is read or stored (the best lasts while this object does).
    TimedRuns(RunCourse course, double fixedStep, std::filesystem::path folder);
    ~TimedRuns();

    // What is timed and recorded. `rider` may be null (no rider poses: the ghost's body stays in
    // its rest pose).
    void SetBike(const engine::Transform& bike, const engine::Humanoid* rider);
    // The drawn parts the ghost shows besides the frame, posed in the bike root's frame; used from
    // the next run's start.
    void SetParts(std::vector<const engine::Transform*> parts);

    // One physics step. `riderDown`: the rider is off the bike or the bike is being respawned.
    void Step(bool riderDown);
    // Once per frame, after the models and the rider's figure have followed the simulation: the
    // parts' and the rider's poses for the steps recorded since the last frame.
    void CaptureBody();

    const RunCourse& Course() const { return _course; }
    double FixedStep() const { return _fixedStep; }
    RunState State() const { return _state; }
    // Steps since the start gate (the run's time once finished).
    int64_t RunSteps() const { return _steps; }
    // Steps from the start to each gate passed so far (the checkpoints, then the finish).
    const std::vector<int64_t>& GateSteps() const { return _gates; }
    // The finished run's splits: the steps of each segment, adding up to its time.
    std::vector<int64_t> SegmentSteps() const;
    // The stored best run, if any.
    const RunRecord* Best() const { return _best.get(); }
    // The run that just finished beat the best before it (or there was none).
    bool FinishedBest() const { return _finishedBest; }
    // The best's time to gate `index` (0 the first checkpoint) against this run's: negative ahead.
    std::optional<int64_t> GhostDelta(size_t index) const;
    // The ghost rides while a run is on and the best has not yet finished its own.
    bool GhostRiding() const;
    GhostPose GhostPoseNow() const;
    // The stored file for this course; empty when runs are not stored.
    std::filesystem::path BestFile() const;
    // Bumped on every change the HUD shows besides the running time (start, gate, finish, abandon).
    uint64_t Revision() const { return _revision; }
    int Finished() const { return _finished; }
    int Abandoned() const { return _abandoned; }

private:
    GhostPose Capture(bool body) const;
    void Start();
    void Finish();
    void Abandon();
    void LoadBest();
    void StoreBest();

    RunCourse _course;
    double _fixedStep;
    std::filesystem::path _folder;
    const engine::Transform* _bike = nullptr;
    const engine::Humanoid* _rider = nullptr;
    std::vector<const engine::Transform*> _parts;
    std::vector<const engine::Transform*> _runParts;

    RunState _state = RunState::Waiting;
    std::optional<engine::Vec3> _previous;
    int64_t _steps = 0;
    std::vector<int64_t> _gates;
    PoseTrack _track;
    std::unique_ptr<RunRecord> _best;
    bool _bestUnreadable = false;  // the stored file was damaged: set aside before a new one is written
    bool _finishedBest = false;
    uint64_t _revision = 0;
    int _finished = 0;
    int _abandoned = 0;
};

}  // namespace Scripts::Runs
