// Timed runs on the jump ground's course, ridden through the game's own session with a scripted
// gamepad: the gates, the splits, the stored best and its ghost.

#include <gtest/gtest.h>

#include <filesystem>

#include "CourseRide.h"
#include "content/park/TrailCourse.h"
#include "game/respawn/Respawn.h"
#include "game/runs/TimedRuns.h"

namespace {

using bikerig::BikeRig;
using courseride::JumpWithRuns;
using courseride::RideTheCourse;
using courseride::TempFolder;
using Scripts::Runs::RunState;
using Scripts::Runs::TimedRuns;

TEST(TimedRuns, ARunPassesEveryGateAndItsSplitsAddUpToItsTime) {
    TempFolder folder;
    BikeRig rig(JumpWithRuns(folder.path));
    TimedRuns& runs = *rig.session->Runs();
    EXPECT_EQ(runs.Course().name, "jump");
    EXPECT_EQ(runs.Course().CheckpointCount(), 2u);
    RideTheCourse(rig);
    ASSERT_EQ(runs.State(), RunState::Finished);
    ASSERT_EQ(runs.GateSteps().size(), 3u);
    int64_t sum = 0;
    for (int64_t s : runs.SegmentSteps()) {
        EXPECT_GT(s, 0);
        sum += s;
    }
    EXPECT_EQ(sum, runs.RunSteps());
    EXPECT_TRUE(runs.FinishedBest());
    EXPECT_TRUE(std::filesystem::exists(runs.BestFile()));
    const double seconds = static_cast<double>(runs.RunSteps()) * runs.FixedStep();
    EXPECT_GT(seconds, 5.0);
    EXPECT_LT(seconds, 12.0);
}

// The second session finds the first run stored and rides its ghost, step for step where the bike
// was; the slower second run is behind it at each checkpoint and leaves the best alone.
TEST(TimedRuns, TheNextRunRidesWithTheGhostOfTheBestWhereItsBikeWas) {
    TempFolder folder;
    std::vector<engine::Vec3> first;
    int64_t bestSteps = 0;
    {
        BikeRig rig(JumpWithRuns(folder.path));
        first = RideTheCourse(rig);
        bestSteps = rig.session->Runs()->RunSteps();
        ASSERT_EQ(static_cast<int64_t>(first.size()), bestSteps + 1);
    }
    BikeRig rig(JumpWithRuns(folder.path));
    TimedRuns& runs = *rig.session->Runs();
    ASSERT_NE(runs.Best(), nullptr);
    EXPECT_EQ(runs.Best()->totalSteps, bestSteps);
    float worst = 0.0f;
    int ghostSteps = 0;
    rig.onStep = [&] {
        if (!runs.GhostRiding()) return;
        const engine::Vec3 ghost = runs.GhostPoseNow().bike.position;
        worst = std::max(worst, engine::Distance(ghost, first[static_cast<size_t>(runs.RunSteps())]));
        ++ghostSteps;
    };
    RideTheCourse(rig, 2.5f, 3.3f);
    ASSERT_EQ(runs.State(), RunState::Finished);
    EXPECT_EQ(ghostSteps, bestSteps + 1) << "the ghost rode its whole run";
    EXPECT_LT(worst, 0.01f) << "the ghost is where the recorded bike was";
    EXPECT_GT(runs.RunSteps(), bestSteps);
    EXPECT_FALSE(runs.FinishedBest());
    for (size_t i = 0; i < runs.GateSteps().size(); ++i) {
        ASSERT_TRUE(runs.GhostDelta(i).has_value());
        EXPECT_GT(*runs.GhostDelta(i), 0) << "behind the ghost at gate " << i;
    }
    EXPECT_EQ(runs.Best()->totalSteps, bestSteps) << "the slower run leaves the best alone";
}

TEST(TimedRuns, ARespawnDuringARunAbandonsIt) {
    BikeRig rig(JumpWithRuns({}));
    TimedRuns& runs = *rig.session->Runs();
    rig.Pedal(1.0f);
    ASSERT_TRUE(rig.RunUntil([&] { return runs.State() == RunState::Running; }, 5.0f));
    rig.Run(0.5f);
    rig.session->GetRespawn().StartRespawnToDefault();
    rig.Run(0.2f);
    EXPECT_EQ(runs.State(), RunState::Abandoned);
    EXPECT_EQ(runs.Abandoned(), 1);
    EXPECT_TRUE(runs.GateSteps().empty());
}

}  // namespace
