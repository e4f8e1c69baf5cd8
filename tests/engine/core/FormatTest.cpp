/*
 * Pins how Format fills numbered placeholders and how the shared Log keeps records that tests can
 * search by level and text.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using namespace engine;

TEST(Format, IndexedPlaceholders) {
    EXPECT_EQ(Format("An {0} component must be attached to a parent scenelet of {1}", "Animator", "Biker"),
              "An Animator component must be attached to a parent scenelet of Biker");
    // Arguments may repeat, come in any order and be numbers.
    EXPECT_EQ(Format("{1}{0}{1}", 1, "x"), "x1x");
    EXPECT_EQ(Format("{0}.x", "MarkerRespawnPosition"), "MarkerRespawnPosition.x");
    // Placeholders without an argument, and braces that are not placeholders, stay as written.
    EXPECT_EQ(Format("{0} {2} {a} {}", "only"), "only {2} {a} {}");
}

TEST(Log, KeepsRecordsForTests) {
    // The log is one instance for the whole process, so the test clears it before and after.
    Log& log = Log::Instance();
    log.SetEcho(false);
    log.Clear();
    Log::Warning("Could not find a Rigidbody, this Bike script will be disabled");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "will be disabled"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "will be disabled"));
    log.Clear();
}
