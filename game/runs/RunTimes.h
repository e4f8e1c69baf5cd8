#pragma once

#include <cstdint>
#include <string>

namespace Scripts::Runs {

// Run times are whole physics steps of simulated time, so the same ride gives the same time at any
// frame rate; these turn them into what the HUD shows.

// "0:42.36" (minutes, seconds to the hundredth).
std::string FormatRunTime(int64_t steps, double fixedStep);
// "-0.84" ahead of the ghost, "+1.20" behind it, "+0.00" level.
std::string FormatRunDelta(int64_t steps, double fixedStep);

}  // namespace Scripts::Runs
