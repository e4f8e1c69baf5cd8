/*
 * Rounds a time to whole hundredths once and then splits that integer into its fields, so the
 * seconds can never show as 60 nor the hundredths as 100.
 */
#include "game/runs/RunTimes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Scripts::Runs {

std::string FormatRunTime(int64_t steps, double fixedStep) {
    // 2118 steps of 0.02 s are 4236 hundredths: 0 minutes, 42 seconds and 36.
    const int64_t hundredths = std::llround(static_cast<double>(steps) * fixedStep * 100.0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return text;
}

std::string FormatRunDelta(int64_t steps, double fixedStep) {
    const int64_t hundredths = std::llround(static_cast<double>(std::llabs(steps)) * fixedStep * 100.0);
    char text[32];
    std::snprintf(text, sizeof text, "%c%lld.%02lld", steps < 0 ? '-' : '+', static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return text;
}

}  // namespace Scripts::Runs
