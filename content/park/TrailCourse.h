#pragma once

#include "content/park/ParkLayout.h"
#include "content/park/ParkSettings.h"
#include "content/park/RidingScenes.h"
#include "game/runs/RunCourse.h"

namespace Content {

// The timed course of the park's trail ("Park"), placed from the trail's own centre line: the
// start gate where the trail leaves the start plateau, the finish a little before the trail's
// end, and the two checkpoints at the apexes of the turns nearest a third and two thirds of the way
// between (a berm is where every line down the trail passes, and nobody jumps over a gate there).
Scripts::Runs::RunCourse ParkCourse(const ParkLayout& layout, const ParkSettings& settings = {});

// A short course on the jump ground ("jump"): start 5 m ahead of the spawn, a checkpoint before
// the kicker, one past the landing, the finish 20 m further.
Scripts::Runs::RunCourse JumpCourse(const TestGroundSettings& settings = {});

}  // namespace Content
