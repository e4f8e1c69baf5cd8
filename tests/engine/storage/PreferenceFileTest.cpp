/*
 * Checks how a preference store reads and writes its JSON file and what it does when the file is
 * missing, corrupt or unreadable. Tests plant raw bytes on disk or save through one store, then
 * look at the file, at a newly opened store and at the shared log. Loading happens when a store is
 * constructed, so the bytes have to be in place before that. A corrupt file is renamed to a backup
 * and the store stays writable, while a path that cannot be read at all makes it refuse to save.
 */
#include "engine/storage/PreferenceFile.h"
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;

namespace {

class PreferenceFileTest : public StorageTest {
protected:
    // Lists the folder anew on each call and returns bare names, so a caller joins them with the
    // folder before reading.
    std::vector<std::string> Backups() const { return _folder.Names("prefs.json.corrupt-"); }
};

TEST_F(PreferenceFileTest, TheFileIsAFlatObjectWhoseNumbersSayTheirType) {
    PreferenceStore store(File());
    store.SetInt("TargetFPS", 60);
    // A whole float has to keep its decimal point: written as 1 it would come back as an integer.
    // 1e-07 needs none, since its exponent already marks it as a float.
    store.SetFloat("MasterVolume", 1.0f);
    store.SetFloat("Tiny", 1e-7f);
    store.SetString("Name", "x");
    ASSERT_TRUE(store.Save());

    // The keys come out sorted, not in the order they were set.
    EXPECT_EQ(ReadBytes(File()),
              "{\n"
              "  \"MasterVolume\": 1.0,\n"
              "  \"Name\": \"x\",\n"
              "  \"TargetFPS\": 60,\n"
              "  \"Tiny\": 1e-07\n"
              "}\n");
}

TEST_F(PreferenceFileTest, AHandWrittenFileIsReadByItsJsonTypes) {
    // 1E3 has no decimal point, yet its exponent makes it a float.
    WriteBytes(File(), R"({"TargetFPS": 30, "Sensitivity": 2.5, "Exp": 1E3, "Neg": -4, "Camera": "HEAD"})");
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("TargetFPS"), 30);
    EXPECT_EQ(store.GetFloat("Sensitivity"), 2.5f);
    EXPECT_EQ(store.GetFloat("Exp"), 1000.0f);
    EXPECT_EQ(store.GetInt("Neg"), -4);
    EXPECT_EQ(store.GetString("Camera"), "HEAD");
    EXPECT_TRUE(Log::Instance().Records().empty());
}

TEST_F(PreferenceFileTest, AMissingFileIsAnEmptyStoreWithoutWarningAndIsNotCreatedByReading) {
    PreferenceStore store(File());
    EXPECT_FALSE(store.HasKey("anything"));
    EXPECT_TRUE(store.IsWritable());
    EXPECT_TRUE(store.Save());
    store.Update(0.0);
    // Ten seconds pass between the updates, well beyond the save delay, so a pending change would
    // have created the file by now.
    store.Update(10.0);
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_TRUE(Log::Instance().Records().empty());
}

TEST_F(PreferenceFileTest, AFileInAFolderThatDoesNotExistYetIsCreatedWithItsFolders) {
    const std::filesystem::path nested = _folder / "a" / "b" / "prefs.json";
    {
        PreferenceStore store(nested);
        store.SetInt("k", 1);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(PreferenceStore(nested).GetInt("k"), 1);
}

// Entries of types the store does not read come from hand edits; they stay in the file.
TEST_F(PreferenceFileTest, EntriesOfOtherTypesAreKeptUnchangedThroughASave) {
    // 5000000000 does not fit a 32-bit int, whose maximum is 2147483647, so the store cannot offer
    // it through GetInt but must not truncate it in the file either.
    WriteBytes(File(), R"({"flag": true, "list": [1, 2.5, "x"], "nested": {"a": null}, "big": 5000000000,
                          "negBig": -5000000000, "n": 3})");
    {
        PreferenceStore store(File());
        EXPECT_TRUE(Log::Instance().Contains(LogLevel::Warning, "\"flag\""));
        EXPECT_TRUE(Log::Instance().Contains(LogLevel::Warning, File().string()));
        EXPECT_TRUE(store.HasKey("flag"));
        // The key exists, but its value is no integer, so the caller's default comes back.
        EXPECT_EQ(store.GetInt("flag", 7), 7);
        EXPECT_EQ(store.GetInt("big", 7), 7);
        EXPECT_TRUE(Log::Instance().Contains(LogLevel::Warning, "boolean"));
        // A real change is needed here, because a save with nothing changed leaves the file
        // untouched and would prove nothing.
        store.SetInt("n", 4);
        ASSERT_TRUE(store.Save());
    }
    const auto reread = engine::PreferenceJson::parse(ReadBytes(File()));
    EXPECT_EQ(reread.at("flag"), true);
    EXPECT_EQ(reread.at("list").dump(), R"([1,2.5,"x"])");
    EXPECT_EQ(reread.at("nested").dump(), R"({"a":null})");
    EXPECT_EQ(reread.at("big").get<std::int64_t>(), 5000000000);
    EXPECT_EQ(reread.at("negBig").get<std::int64_t>(), -5000000000);
    EXPECT_EQ(reread.at("n").get<int>(), 4);
}

// The bytes are a std::string because one case contains a zero byte, which would end a C string
// early.
struct CorruptCase {
    const char* name;
    std::string bytes;
};

TEST_F(PreferenceFileTest, AnUnreadableFileIsMovedAsideWithItsBytesAndTheStoreStartsFromDefaults) {
    // Some cases are broken JSON; the array, number, string and null are valid JSON but not an
    // object at the top level.
    const std::vector<CorruptCase> cases = {
        {"truncated", "{\"TargetFPS\": 60, \"Mast"},
        {"empty", ""},
        {"binary", std::string("\x00\x01\xFF{", 4)},
        {"array", "[1, 2, 3]"},
        {"number", "42"},
        {"string", "\"prefs\""},
        {"null", "null"},
        {"float beyond range", "{\"MasterVolume\": 1e999}"},
        {"trailing garbage", "{\"a\": 1} x"},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so exactly one backup can be expected every time.
        TempFolder folder;
        const std::filesystem::path file = folder / "prefs.json";
        WriteBytes(file, c.bytes);
        Log::Instance().Clear();

        PreferenceStore store(file);
        // The truncated case holds a complete TargetFPS entry before the cut, and even that must
        // not be loaded.
        EXPECT_FALSE(store.HasKey("TargetFPS"));
        EXPECT_EQ(store.GetInt("TargetFPS", 60), 60);
        EXPECT_TRUE(store.IsWritable());

        const std::vector<std::string> backups = folder.Names("prefs.json.corrupt-");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(ReadBytes(folder / backups[0]), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(file));

        ASSERT_EQ(Log::Instance().Records().size(), 1u);
        const engine::LogRecord& warning = Log::Instance().Records()[0];
        EXPECT_EQ(warning.level, LogLevel::Warning);
        // The closing quote matters: the backup's path begins with the file's path, so without it
        // a mention of the backup alone would match.
        EXPECT_NE(warning.message.find("\"" + file.string() + "\""), std::string::npos) << warning.message;
        EXPECT_NE(warning.message.find("\"" + (folder / backups[0]).string() + "\""), std::string::npos)
            << warning.message;

        // A new save writes a fresh file and leaves the backup alone.
        store.SetInt("TargetFPS", 30);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(PreferenceStore(file).GetInt("TargetFPS"), 30);
        EXPECT_EQ(ReadBytes(folder / backups[0]), c.bytes);
    }
}

TEST_F(PreferenceFileTest, TheBackupIsNamedAfterTheFileAndTheDate) {
    WriteBytes(File(), "{");
    PreferenceStore store(File());
    ASSERT_EQ(Backups().size(), 1u);
    const std::string name = Backups()[0];
    // prefs.json.corrupt-YYYYMMDD-HHMMSS
    ASSERT_EQ(name.size(), std::string("prefs.json.corrupt-").size() + 15);
    const std::string stamp = name.substr(std::string("prefs.json.corrupt-").size());
    // In a stamp such as 20240131-094500 the eight date digits fill indexes 0 to 7, the hyphen is
    // at 8 and the six time digits start at 9.
    EXPECT_EQ(stamp[8], '-');
    EXPECT_TRUE(std::all_of(stamp.begin(), stamp.begin() + 8, ::isdigit)) << stamp;
    EXPECT_TRUE(std::all_of(stamp.begin() + 9, stamp.end(), ::isdigit)) << stamp;
}

TEST_F(PreferenceFileTest, EachCorruptionGetsABackupOfItsOwn) {
    const std::vector<std::string> contents = {"{ first", "{ second", "{ third"};
    for (const std::string& bytes : contents) {
        WriteBytes(File(), bytes);
        // The store lives for one pass only; constructing it is enough to move the file aside. The
        // passes can fall within the same second, so the time stamp alone may not keep the backup
        // names apart.
        PreferenceStore store(File());
    }
    std::vector<std::string> kept;
    for (const std::string& name : Backups()) kept.push_back(ReadBytes(_folder / name));
    // The listing order is not relied on; the expected contents are already in alphabetical order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, contents);
}

TEST_F(PreferenceFileTest, AStaleTemporaryFileDoesNotAffectLoading) {
    {
        PreferenceStore store(File());
        store.SetInt("k", 5);
        ASSERT_TRUE(store.Save());
    }
    // The name is built from the store's own temporary prefix, so this looks like the remains of
    // an interrupted save.
    WriteBytes(_folder / (engine::PreferenceFile(File()).TempPrefix() + "leftover"), "{\"k\": 6, garbage");
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("k"), 5);
    EXPECT_TRUE(Log::Instance().Records().empty());
}

// A path the store cannot read as a file (here a folder) is reported and never written over.
TEST_F(PreferenceFileTest, APathThatCannotBeReadIsReportedAndLeftAlone) {
    std::filesystem::create_directory(File());
    PreferenceStore store(File());
    EXPECT_FALSE(store.IsWritable());
    EXPECT_TRUE(Log::Instance().Contains(LogLevel::Error, File().string()));
    store.SetInt("k", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    EXPECT_TRUE(Backups().empty());
    // The failed save does not discard the value; it stays available in memory.
    EXPECT_EQ(store.GetInt("k"), 1);
}

}  // namespace
