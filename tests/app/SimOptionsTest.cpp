/*
 * Checks how the simulator's command line becomes a SimOptions, without running a simulation. One
 * test passes valid arguments and reads back the fields; the other goes through a table of bad
 * ones and expects a UsageError whose text points at the culprit.
 */
#include "app/sim/SimOptions.h"

#include <gtest/gtest.h>

using App::ParseSimOptions;
using App::UsageError;

TEST(SimOptions, ReadsEveryOption) {
    App::SimOptions o = ParseSimOptions({"--scene", "slope:12.5", "--seconds", "3", "--input", "ride.json", "--spawn",
                                         "1,2,3,90", "--telemetry", "t.csv", "--every", "5", "--summary", "--bench",
                                         "--prefs", "p.json", "--audio-out", "ride.wav"});
    EXPECT_EQ(o.scene, "slope:12.5");
    EXPECT_EQ(o.audioOutFile, "ride.wav");
    EXPECT_EQ(o.seconds, 3.0);
    EXPECT_EQ(o.inputFile, "ride.json");
    ASSERT_TRUE(o.spawn.has_value());
    EXPECT_EQ(o.spawn->position.z, 3.0f);
    EXPECT_EQ(o.spawn->yawDegrees, 90.0f);
    EXPECT_EQ(o.telemetryFile, "t.csv");
    EXPECT_EQ(o.every, 5);
    EXPECT_TRUE(o.summary);
    EXPECT_TRUE(o.bench);
    EXPECT_EQ(o.prefsFile, "p.json");
    // A scene typed in lower case comes back with the capital letter.
    EXPECT_EQ(ParseSimOptions({"--scene", "park"}).scene, "Park");
    // Without --fps both bounds are 50. A single number sets both, and a pair such as 45-70 sets
    // them apart.
    EXPECT_EQ(o.fpsLow, 50.0);
    EXPECT_EQ(o.fpsHigh, 50.0);
    App::SimOptions steady = ParseSimOptions({"--scene", "flat", "--fps", "144"});
    EXPECT_EQ(steady.fpsLow, 144.0);
    EXPECT_EQ(steady.fpsHigh, 144.0);
    App::SimOptions jitter = ParseSimOptions({"--scene", "flat", "--fps", "45-70"});
    EXPECT_EQ(jitter.fpsLow, 45.0);
    EXPECT_EQ(jitter.fpsHigh, 70.0);
}

TEST(SimOptions, RejectsBadArgumentsWithTheirName) {
    // The fragment must appear in the error's text, so a rejection for some other reason does not
    // pass.
    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    };
    // Numbers are checked for form as well as range: 1.5 is refused for --every instead of being
    // cut to 1, and a frame range must not run downwards.
    const Case cases[] = {
        {{}, "--scene is required"},
        {{"--scene", "moon"}, "moon"},
        {{"--scene", "slope:abc"}, "slope:DEG"},
        {{"--scene", "slope:95"}, "slope:95"},
        {{"--scene", "flat", "--seconds"}, "--seconds needs a value"},
        {{"--scene", "flat", "--seconds", "-1"}, "--seconds"},
        {{"--scene", "flat", "--every", "0"}, "--every"},
        {{"--scene", "flat", "--every", "1.5"}, "--every"},
        {{"--scene", "flat", "--spawn", "1,2,3"}, "x,y,z,yawDeg"},
        {{"--scene", "flat", "--fps", "0"}, "--fps"},
        {{"--scene", "flat", "--fps", "5"}, "--fps"},
        {{"--scene", "flat", "--fps", "5000"}, "--fps"},
        {{"--scene", "flat", "--fps", "70-45"}, "--fps"},
        {{"--scene", "flat", "--fps", "45-"}, "--fps"},
        {{"--scene", "flat", "--fps", "fast"}, "--fps"},
        {{"--scene", "flat", "--spawn", "1,2,nan,4"}, "--spawn"},
        {{"--scene", "flat", "--fast"}, "--fast"},
    };
    for (const Case& c : cases) {
        try {
            ParseSimOptions(c.args);
            // Reached only if parsing did not throw. An exception of another type is not caught
            // here and fails the test.
            ADD_FAILURE() << "accepted: " << testing::PrintToString(c.args);
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}
