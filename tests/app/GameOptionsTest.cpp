/*
 * Checks that the density option takes positive numbers, falls back to zero when absent, and
 * throws a usage error otherwise.
 */
#include <gtest/gtest.h>

#include "app/game/GameOptions.h"
#include "app/session/UsageError.h"

namespace {

TEST(GameOptions, DensityStandsInForAPhoneScreen) {
    EXPECT_FLOAT_EQ(App::ParseGameOptions({"--density", "3"}).density, 3.0f);
    EXPECT_FLOAT_EQ(App::ParseGameOptions({"--density", "1.5"}).density, 1.5f);
    EXPECT_FLOAT_EQ(App::ParseGameOptions({}).density, 0.0f) << "the display's own by default";
    // Zero is refused here though it is the default; "2x" needs the whole text parsed, and "nan"
    // slips past a plain out-of-range comparison.
    for (const char* bad : {"0", "-1", "9", "three", "2x", "nan"}) {
        EXPECT_THROW(App::ParseGameOptions({"--density", bad}), App::UsageError) << bad;
    }
    EXPECT_THROW(App::ParseGameOptions({"--density"}), App::UsageError);
}

}  // namespace
