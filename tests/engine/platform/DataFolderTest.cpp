/*
 * Checks how the data folder is picked and how files are read from it. The fixture gives each test
 * a temporary folder with one small text file and clears the environment variable, so a setting on
 * the machine can't decide the outcome. Some tests follow the order of candidates: override,
 * environment, then the folder beside the executable. The others read one file that exists and one
 * that doesn't, directly and through a request. The log is a shared instance, so tests that expect
 * a warning mute its echo, clear it, and switch the echo back on at the end.
 */
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::DataFolder;

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests of this fixture never write to or
        // delete each other's folder.
        _dir = fs::temp_directory_path() /
               ("loamline-data-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the test body reads it.
        std::ofstream(_dir / "Changelog.txt") << "0.1.0\nFirst ride.\n";
        unsetenv("LOAMLINE_DATA_DIR");
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(DataFolderTest, AnOverrideComesFirst) {
    auto candidates = DataFolder::Candidates(_dir);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front(), _dir);
    EXPECT_EQ(DataFolder::Resolve(_dir), _dir);
}

TEST_F(DataFolderTest, TheEnvironmentStandsInForAMissingOverride) {
    setenv("LOAMLINE_DATA_DIR", _dir.c_str(), 1);
    EXPECT_EQ(DataFolder::Candidates().front(), _dir);
    EXPECT_EQ(DataFolder::Resolve(), _dir);
    unsetenv("LOAMLINE_DATA_DIR");
}

TEST_F(DataFolderTest, NextToTheExecutableComesBeforeTheSourceTree) {
    auto candidates = DataFolder::Candidates();
    fs::path exe = DataFolder::ExecutableFolder();
    ASSERT_FALSE(exe.empty());
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], exe / "assets");
}

TEST_F(DataFolderTest, ReadsFilesAndWarnsAboutMissingOnes) {
    DataFolder data(_dir);
    EXPECT_TRUE(data.Exists("Changelog.txt"));
    auto text = data.ReadFile("Changelog.txt");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "0.1.0\nFirst ride.\n");
    auto& log = engine::Log::Instance();
    log.SetEcho(false);
    log.Clear();
    EXPECT_FALSE(data.ReadFile("Missing.txt").has_value());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Missing.txt"));
    log.SetEcho(true);
}

TEST_F(DataFolderTest, RequestsAreDoneAtOnceWithTextOrANamedError) {
    DataFolder data(_dir);
    auto ok = data.Request("Changelog.txt");
    EXPECT_TRUE(ok->IsDone());
    EXPECT_TRUE(ok->Wait().IsDone());
    ASSERT_TRUE(ok->Succeeded());
    EXPECT_EQ(ok->Text(), "0.1.0\nFirst ride.\n");
    auto missing = data.Request("Missing.txt");
    EXPECT_TRUE(missing->IsDone());
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_NE(missing->Error().find("Missing.txt"), std::string::npos);
}

TEST_F(DataFolderTest, NothingFoundIsAnEmptyPathAndAWarning) {
    auto& log = engine::Log::Instance();
    log.SetEcho(false);
    log.Clear();
    // Never created on disk, so the override has to be passed over.
    fs::path missing = _dir / "nope";
    fs::path resolved = DataFolder::Resolve(missing);
    // Either a later candidate exists (a dev build's source tree) or nothing was found.
    if (resolved.empty()) {
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No data folder found"));
    }
    EXPECT_NE(resolved, missing);
    log.SetEcho(true);
}

}  // namespace
