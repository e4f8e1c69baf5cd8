#pragma once

// Timed runs on the jump ground's course, ridden through the game's own session: the folder the
// best runs go to, and the ride down the course.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../vehicle/BikeRig.h"
#include "game/runs/TimedRuns.h"

namespace courseride {

using bikerig::BikeRig;
using Scripts::Runs::RunState;
using Scripts::Runs::TimedRuns;

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        path = std::filesystem::temp_directory_path() /
               ("loamline-runs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

inline App::RidingSessionOptions JumpWithRuns(const std::filesystem::path& folder) {
    App::RidingSessionOptions o = BikeRig::Options("jump");
    o.runsFolder = folder;
    return o;
}

// Full pedal down the jump ground: over the kicker, onto the landing and through the finish.
// `coastFrom`..`coastTo` (s) lets go of the pedal, for a slower run.
inline std::vector<engine::Vec3> RideTheCourse(BikeRig& rig, float coastFrom = -1.0f, float coastTo = -1.0f) {
    std::vector<engine::Vec3> positions;
    TimedRuns& runs = *rig.session->Runs();
    rig.Run(0.5f);
    rig.Pedal(1.0f);
    float t = 0.5f;
    while (runs.State() != RunState::Finished && t < 20.0f) {
        if (coastFrom >= 0.0f && std::fabs(t - coastFrom) < 0.01f) rig.Pedal(0.0f);
        if (coastTo >= 0.0f && std::fabs(t - coastTo) < 0.01f) rig.Pedal(1.0f);
        rig.Step();
        t += BikeRig::kStep;
        if (runs.State() == RunState::Running) {
            if (runs.RunSteps() == 0) positions.clear();
            positions.push_back(rig.root->transform.Position());
        }
    }
    if (runs.State() == RunState::Finished) positions.push_back(rig.root->transform.Position());
    return positions;
}

}  // namespace courseride
