#include "engine/storage/PreferenceFile.h"
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;
using engine::SaveStage;

namespace {

class PreferenceSaveTest : public StorageTest {
protected:
    size_t Errors() const {
        size_t n = 0;
        for (const auto& r : Log::Instance().Records()) n += r.level == LogLevel::Error;
        return n;
    }
};

TEST_F(PreferenceSaveTest, ASaveCutShortLeavesThePreviousFileReadable) {
    for (SaveStage stage : {SaveStage::TempPartlyWritten, SaveStage::TempWritten}) {
        SCOPED_TRACE(static_cast<int>(stage));
        TempFolder folder;
        const std::filesystem::path file = folder / "prefs.json";
        {
            PreferenceStore store(file);
            store.SetInt("TargetFPS", 60);
            store.SetString("ControlType", "Sticks");
            ASSERT_TRUE(store.Save());
        }
        const std::string committed = ReadBytes(file);
        {
            PreferenceStore store(file);
            store.SetInt("TargetFPS", 30);
            store.DeleteKey("ControlType");
            store.SimulateCrashForTesting(stage);
            EXPECT_FALSE(store.Save());
            EXPECT_TRUE(store.IsDirty());
        }
        EXPECT_FALSE(folder.Names(engine::PreferenceFile(file).TempPrefix()).empty());
        EXPECT_EQ(ReadBytes(file), committed);

        // The next run of the game reads the previous contents, without any complaint.
        Log::Instance().Clear();
        PreferenceStore restarted(file);
        EXPECT_EQ(restarted.GetInt("TargetFPS"), 60);
        EXPECT_EQ(restarted.GetString("ControlType"), "Sticks");
        EXPECT_TRUE(Log::Instance().Records().empty());
        EXPECT_TRUE(folder.Names("prefs.json.corrupt-").empty());

        // And its own save replaces the leftover temporary file.
        restarted.SetInt("TargetFPS", 45);
        ASSERT_TRUE(restarted.Save());
        EXPECT_TRUE(folder.Names(engine::PreferenceFile(file).TempPrefix()).empty());
        EXPECT_EQ(PreferenceStore(file).GetInt("TargetFPS"), 45);
    }
}

TEST_F(PreferenceSaveTest, ACompletedSaveLeavesNoTemporaryFile) {
    PreferenceStore store(File());
    store.SetInt("k", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(_folder.Names(), std::vector<std::string>{"prefs.json"});
}

// The write path against what a hostile or careful user leaves at and around the file.
TEST_F(PreferenceSaveTest, TheWritePathKeepsLinksModesAndOtherFilesAsTheyAre) {
    const std::filesystem::path victim = _folder / "victim.txt";
    WriteBytes(victim, "not yours");

    // Links planted at every temporary name a save has ever used, pointing at a file of the player's.
    for (const char* name : {"prefs.json.tmp", "prefs.json.tmp-00000000"}) std::filesystem::create_symlink(victim, _folder / name);
    {
        PreferenceStore store(File());
        store.SetInt("k", 1);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(ReadBytes(victim), "not yours");
    EXPECT_EQ(PreferenceStore(File()).GetInt("k"), 1);

    // The file's mode stays.
    std::filesystem::permissions(File(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    {
        PreferenceStore store(File());
        store.SetInt("k", 2);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(std::filesystem::status(File()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A read-only file is left as it is, and the save says so.
    std::filesystem::permissions(File(), std::filesystem::perms::owner_read);
    const std::string readOnly = ReadBytes(File());
    {
        PreferenceStore store(File());
        store.SetInt("k", 3);
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(Log::Instance().Contains(LogLevel::Error, "read-only"));
    }
    EXPECT_EQ(ReadBytes(File()), readOnly);
    std::filesystem::permissions(File(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A link at the preferences path stays a link; the file it points at gets the new contents.
    const std::filesystem::path real = _folder / "real" / "settings.json";
    std::filesystem::create_directory(_folder / "real");
    std::filesystem::rename(File(), real);
    std::filesystem::create_symlink(std::filesystem::path("real") / "settings.json", File());
    {
        PreferenceStore store(File());
        EXPECT_EQ(store.GetInt("k"), 2);
        store.SetInt("k", 4);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    EXPECT_EQ(PreferenceStore(real).GetInt("k"), 4);
    // Leftovers at temporary names are cleared away by a save, links removed and never followed.
    EXPECT_TRUE(_folder.Names("prefs.json.tmp-").empty());
    EXPECT_EQ(ReadBytes(victim), "not yours");
}

// A value the file could not hold is not written, rather than written and moved aside at the next start.
TEST_F(PreferenceSaveTest, WhatWouldNotReadBackIsNotWritten) {
    PreferenceStore store(File());
    store.SetString("k", "v");
    ASSERT_TRUE(store.Save());
    const std::string before = ReadBytes(File());
    store.SetString("Huge", std::string(engine::PreferenceFile::kMaxBytes, 'x'));
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(Log::Instance().Contains(LogLevel::Error, "would not read back"));
    EXPECT_EQ(ReadBytes(File()), before);
    store.DeleteKey("Huge");
}

TEST_F(PreferenceSaveTest, UpdateSavesOnceTheFirstUnsavedChangeIsASecondOld) {
    PreferenceStore store(File());
    ASSERT_EQ(store.Settings().saveDelaySeconds, 1.0);
    store.Update(10.0);
    store.SetInt("a", 1);
    store.Update(10.016);  // the first frame to see the change starts its clock
    store.Update(10.5);
    store.SetInt("b", 2);  // a later change does not push the save back
    store.Update(11.0);
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_TRUE(store.IsDirty());
    store.Update(11.016);
    ASSERT_TRUE(std::filesystem::exists(File()));
    EXPECT_FALSE(store.IsDirty());
    PreferenceStore reread(File());
    EXPECT_EQ(reread.GetInt("a"), 1);
    EXPECT_EQ(reread.GetInt("b"), 2);
}

TEST_F(PreferenceSaveTest, NothingIsWrittenWhileNothingChanged) {
    PreferenceStore store(File());
    store.SetInt("a", 1);
    store.SetFloat("f", 0.5f);
    ASSERT_TRUE(store.Flush());
    std::filesystem::remove(File());

    // Writing the values the store already holds, or deleting what is not there, is no change.
    store.SetInt("a", 1);
    store.SetFloat("f", 0.5f);
    store.DeleteKey("missing");
    EXPECT_FALSE(store.IsDirty());
    for (double t = 20.0; t < 25.0; t += 0.5) store.Update(t);
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(std::filesystem::exists(File()));

    // -0.0 and 0.0 compare equal but are different floats: replacing one by the other is a change.
    store.SetFloat("z", 0.0f);
    store.Flush();
    store.SetFloat("z", -0.0f);
    EXPECT_TRUE(store.IsDirty());
}

TEST_F(PreferenceSaveTest, FlushSavesAtOnce) {
    PreferenceStore store(File());
    store.Update(5.0);
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(PreferenceStore(File()).GetInt("a"), 1);
}

TEST_F(PreferenceSaveTest, DeletionsReachTheFile) {
    {
        PreferenceStore store(File());
        store.SetInt("a", 1);
        store.SetFloat("b", 2.0f);
        store.SetString("c", "3");
        ASSERT_TRUE(store.Flush());
        store.DeleteKey("b");
        EXPECT_TRUE(store.IsDirty());
        ASSERT_TRUE(store.Flush());
    }
    {
        PreferenceStore store(File());
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.HasKey("c"));
        store.DeleteAll();
        EXPECT_TRUE(store.IsDirty());
        ASSERT_TRUE(store.Flush());
    }
    PreferenceStore store(File());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(ReadBytes(File()), "{}\n");
    store.DeleteAll();
    EXPECT_FALSE(store.IsDirty());
}

TEST_F(PreferenceSaveTest, AStoreGoingAwaySavesWhatIsPending) {
    {
        PreferenceStore store(File());
        store.SetInt("a", 1);
    }
    EXPECT_EQ(PreferenceStore(File()).GetInt("a"), 1);
}

TEST_F(PreferenceSaveTest, OpeningAnotherFileSavesTheFirstAndReadsTheSecond) {
    const std::filesystem::path other = _folder / "other.json";
    {
        PreferenceStore seed(other);
        seed.SetInt("who", 2);
    }
    PreferenceStore store(File());
    store.SetInt("who", 1);
    store.Open(other);
    EXPECT_EQ(store.GetInt("who"), 2);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(PreferenceStore(File()).GetInt("who"), 1);
}

// Here the folder the file should live in is a plain file, so every write fails.
TEST_F(PreferenceSaveTest, AFailedSaveIsReportedKeepsTheChangesAndBacksOff) {
    WriteBytes(_folder / "blocker", "");
    const std::filesystem::path file = _folder / "blocker" / "prefs.json";
    PreferenceStore store(file);
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_TRUE(Log::Instance().Contains(LogLevel::Error, file.string()));

    Log::Instance().Clear();
    // Retries after 1 s, then waits 2 s, 4 s, ... instead of reporting every second.
    std::vector<double> failedAt;
    for (int frame = 0; frame <= 60 * 20; ++frame) {
        const double now = frame / 60.0;
        const size_t before = Errors();
        store.Update(now);
        if (Errors() > before) failedAt.push_back(now);
    }
    ASSERT_EQ(failedAt.size(), 4u);
    EXPECT_NEAR(failedAt[0], 1.0, 0.02);
    EXPECT_NEAR(failedAt[1] - failedAt[0], 2.0, 0.02);
    EXPECT_NEAR(failedAt[2] - failedAt[1], 4.0, 0.02);
    EXPECT_NEAR(failedAt[3] - failedAt[2], 8.0, 0.02);
}

}  // namespace
