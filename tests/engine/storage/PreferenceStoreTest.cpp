/*
 * Exercises a preference store through its public calls: typed values, files on disk, warnings and
 * the choice of file. The persistence tests fill one store, save it and then build a second store
 * on the same path, so what they read has gone through the file. Tests of warnings count records
 * in the shared log, which the fixture clears before each test. The process-wide store outlives a
 * single test, so its test closes it again, and the location test puts the environment variable
 * back after each case.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>

using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;

namespace {

using PreferenceStoreTest = StorageTest;

TEST_F(PreferenceStoreTest, IntsRoundTripThroughTheFile) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"zero", 0}, {"minusOne", -1}, {"max", INT_MAX}, {"min", INT_MIN}, {"TargetFPS", 60}};
    {
        // The braces end the writing store before the next one opens the same path, so the two
        // never overlap.
        PreferenceStore store(File());
        for (const auto& [key, value] : cases) store.SetInt(key, value);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore reread(File());
    for (const auto& [key, value] : cases) {
        // The fallback 12345 is none of the stored values, so a key lost on the way fails here
        // instead of passing by its default.
        EXPECT_EQ(reread.GetInt(key, 12345), value) << key;
    }
    // Saving and then reading with the matching type must leave no log record.
    EXPECT_TRUE(Log::Instance().Records().empty());
}

TEST_F(PreferenceStoreTest, FloatsRoundTripBitForBit) {
    // The list covers both ends of the float range, the smallest subnormal and both zeros.
    // 16777216 is 2^24, from where floats are 2 apart, so 16777218 is its direct neighbour and a
    // digit too few would merge them.
    const std::vector<float> cases = {0.1f,
                                      1e-7f,
                                      3.4e38f,
                                      std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::lowest(),
                                      std::numeric_limits<float>::min(),
                                      std::numeric_limits<float>::denorm_min(),
                                      std::numeric_limits<float>::epsilon(),
                                      -0.0f,
                                      0.0f,
                                      1.0f,
                                      -1.0f,
                                      16777216.0f,
                                      16777218.0f,
                                      0.3f,
                                      2.0f / 3.0f,
                                      123456.789f,
                                      -9.81f};
    {
        PreferenceStore store(File());
        for (size_t i = 0; i < cases.size(); ++i) store.SetFloat("f" + std::to_string(i), cases[i]);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore reread(File());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Comparing bits tells -0.0f from 0.0f, which compare equal as floats. The fallback 99.0f
        // is not in the list, so a missing key shows up.
        EXPECT_EQ(Bits(reread.GetFloat("f" + std::to_string(i), 99.0f)), Bits(cases[i])) << cases[i];
    }
}

// Any finite bit pattern must survive the trip, not just the hand-picked ones: a writer that
// prints too few digits, or a reader that rounds through double, fails some of these.
TEST_F(PreferenceStoreTest, RandomFloatBitPatternsRoundTrip) {
    // The seed is fixed, so a failing pattern comes back on the next run.
    std::mt19937 random(20261222);
    std::vector<float> values;
    while (values.size() < 20000) {
        float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Infinities and NaNs have all exponent bits set, which is 1 pattern in 256. They are
        // skipped because the store refuses them, and the loop draws on until 20000 finite values
        // are kept.
        if (std::isfinite(f)) values.push_back(f);
    }
    {
        PreferenceStore store(File());
        for (size_t i = 0; i < values.size(); ++i) store.SetFloat(std::to_string(i), values[i]);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore reread(File());
    // Mismatches are counted and checked once, so a broken writer gives one failure and not
    // thousands.
    int mismatches = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (Bits(reread.GetFloat(std::to_string(i))) != Bits(values[i])) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(PreferenceStoreTest, StringsRoundTripThroughTheFile) {
    // The "nul" value is built with an explicit length, since a plain literal would stop at the
    // zero byte and leave just "a". The "empty" case must come back as a stored empty string,
    // which the fallback "default" tells apart from a missing key.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"plain", "CHEST"},
        {"looksLikeInt", "123"},
        {"looksLikeFloat", "1.0"},
        {"quotesAndEscapes", "say \"hi\"\\ \n\t end"},
        {"unicode", "L\xC3\xA4ufer \xE2\x9C\x93"},
        {"nul", std::string("a\0b", 3)},
        {"key with spaces and \"quotes\"", "v"},
    };
    {
        PreferenceStore store(File());
        for (const auto& [key, value] : cases) store.SetString(key, value);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore reread(File());
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(reread.GetString(key, "default"), value) << key;
    }
    // A string that reads like a number stays a string.
    EXPECT_EQ(reread.GetInt("looksLikeInt", -1), -1);
}

TEST_F(PreferenceStoreTest, MissingKeysReadAsTheirDefaults) {
    PreferenceStore store;
    EXPECT_EQ(store.GetInt("nothing"), 0);
    EXPECT_EQ(store.GetInt("nothing", 7), 7);
    // The bit comparison checks that the fallback is handed back with its sign: 0.0f would pass an
    // ordinary comparison.
    EXPECT_EQ(Bits(store.GetFloat("nothing", -0.0f)), Bits(-0.0f));
    EXPECT_EQ(store.GetString("nothing", "dflt"), "dflt");
    EXPECT_FALSE(store.HasKey("nothing"));
    EXPECT_TRUE(Log::Instance().Records().empty());
}

enum class Kind { Int, Float, String };

// These words are searched for in the warnings, so they have to match the type names the store
// prints.
const char* Name(Kind kind) { return kind == Kind::Int ? "int" : kind == Kind::Float ? "float" : "string"; }

// The values written here differ from the fallbacks in ReadsDefault (3 and -5, 0.75 and -5.5,
// "loud" and "quiet"), so a fallback coming back can't be mistaken for the stored value.
void Write(PreferenceStore& store, const std::string& key, Kind kind) {
    if (kind == Kind::Int) store.SetInt(key, 3);
    if (kind == Kind::Float) store.SetFloat(key, 0.75f);
    if (kind == Kind::String) store.SetString(key, "loud");
}

// True when reading `key` as `kind` gave the default passed in.
bool ReadsDefault(const PreferenceStore& store, const std::string& key, Kind kind) {
    if (kind == Kind::Int) return store.GetInt(key, -5) == -5;
    if (kind == Kind::Float) return store.GetFloat(key, -5.5f) == -5.5f;
    return store.GetString(key, "quiet") == "quiet";
}

TEST_F(PreferenceStoreTest, WrongTypeReadsTheDefaultAndWarnsOnceNamingKeyAndTypes) {
    // All six ordered pairs of two different types.
    const std::vector<std::pair<Kind, Kind>> cases = {{Kind::Int, Kind::Float},    {Kind::Int, Kind::String},
                                                      {Kind::Float, Kind::Int},    {Kind::Float, Kind::String},
                                                      {Kind::String, Kind::Int},   {Kind::String, Kind::Float}};
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(std::string(Name(stored)) + " read as " + Name(read));
        // The check below expects exactly one record, so those of the previous pair have to go
        // first.
        Log::Instance().Clear();
        PreferenceStore store;
        const std::string key = std::string("Volume_") + Name(stored);
        Write(store, key, stored);

        // Three wrong reads give one record, so a read repeated in every frame does not flood the
        // log.
        for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(ReadsDefault(store, key, read));
        ASSERT_EQ(Log::Instance().Records().size(), 1u);
        const engine::LogRecord& warning = Log::Instance().Records()[0];
        EXPECT_EQ(warning.level, LogLevel::Warning);
        EXPECT_NE(warning.message.find("\"" + key + "\""), std::string::npos) << warning.message;
        // The key itself ends in the type name, as in "Volume_int". Searching for "holds int"
        // makes sure the match comes from the message text and not from the key.
        EXPECT_NE(warning.message.find(std::string("holds ") + Name(stored)), std::string::npos) << warning.message;
        EXPECT_NE(warning.message.find(std::string("read as ") + Name(read)), std::string::npos) << warning.message;
        // The value itself is untouched by the wrong read.
        EXPECT_FALSE(ReadsDefault(store, key, stored));
    }
}

TEST_F(PreferenceStoreTest, WritingAKeyAgainReenablesItsWrongTypeWarning) {
    PreferenceStore store;
    store.SetInt("k", 1);
    store.GetFloat("k");
    // Without this write the second wrong read would stay silent. The type does not change here,
    // so writing alone is enough to bring the warning back.
    store.SetInt("k", 2);
    store.GetFloat("k");
    EXPECT_EQ(Log::Instance().Records().size(), 2u);
}

TEST_F(PreferenceStoreTest, NonFiniteFloatsAreRefusedAndThePreviousValueKept) {
    const std::vector<float> cases = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity()};
    for (float bad : cases) {
        // A record left by the previous bad value would satisfy the Contains check below.
        Log::Instance().Clear();
        {
            PreferenceStore store(File());
            store.SetFloat("MasterVolume", 0.5f);
            // Saving first leaves the store clean, so IsDirty below shows whether a refused write
            // was counted as a change.
            ASSERT_TRUE(store.Save());
            store.SetFloat("MasterVolume", bad);
            store.SetFloat("NeverSet", bad);
            EXPECT_EQ(store.GetFloat("MasterVolume"), 0.5f);
            EXPECT_FALSE(store.HasKey("NeverSet"));
            EXPECT_FALSE(store.IsDirty());
        }
        EXPECT_TRUE(Log::Instance().Contains(LogLevel::Warning, "\"MasterVolume\"")) << bad;
        // The fresh store shows that the file, too, still holds 0.5.
        PreferenceStore reread(File());
        EXPECT_EQ(reread.GetFloat("MasterVolume"), 0.5f) << bad;
    }
}

TEST_F(PreferenceStoreTest, TextThatIsNotUtf8IsRefused) {
    PreferenceStore store;
    store.SetString("name", "ok");
    // The byte FF occurs nowhere in UTF-8, and C3 on the next line is a lead byte without its
    // continuation. One is refused as a value and the other as a key, and each leaves one record.
    store.SetString("name", "\xFF\xFE");
    store.SetInt("\xC3", 1);
    EXPECT_EQ(store.GetString("name"), "ok");
    EXPECT_FALSE(store.HasKey("\xC3"));
    EXPECT_EQ(Log::Instance().Records().size(), 2u);
}

TEST_F(PreferenceStoreTest, ChangingTheTypeOfAKeyReplacesIt) {
    PreferenceStore store(File());
    store.SetInt("ActiveCamera", 2);
    store.SetString("ActiveCamera", "HEAD");
    ASSERT_TRUE(store.Save());
    // Reading through a new store shows that the string took the place of the integer in the file
    // as well as in memory.
    PreferenceStore reread(File());
    EXPECT_EQ(reread.GetString("ActiveCamera"), "HEAD");
}

TEST_F(PreferenceStoreTest, AnInMemoryStoreKeepsValuesButNeverWrites) {
    PreferenceStore store;
    store.SetInt("a", 1);
    // With no file to write, Save still reports success and the store counts as clean afterwards.
    EXPECT_TRUE(store.Save());
    store.Update(100.0);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_FALSE(store.IsWritable());
    EXPECT_TRUE(store.File().empty());
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(PreferenceStoreTest, TheProcessWideStoreIsInMemoryUntilOpenedAndStaysTheSameObject) {
    PreferenceStore& instance = PreferenceStore::Instance();
    // This needs the shared store to be closed at the start, so a test that opens it must also
    // close it, as this one does below.
    ASSERT_FALSE(instance.IsWritable());
    instance.SetInt("beforeOpening", 1);

    PreferenceStore& opened = PreferenceStore::OpenInstance(File());
    // Opening changes the object in place, so references taken earlier stay valid. The values set
    // before are dropped with a warning and not merged into the file.
    EXPECT_EQ(&opened, &instance);
    EXPECT_TRUE(opened.IsWritable());
    EXPECT_EQ(opened.File(), File());
    EXPECT_FALSE(opened.HasKey("beforeOpening"));
    EXPECT_TRUE(Log::Instance().Contains(LogLevel::Warning, "discarded"));

    opened.SetInt("TargetFPS", 30);
    // There is no Save before this. Close writes the pending value itself, as the last line shows
    // by reading 30 from the file, and leaves the shared store empty and in memory.
    opened.Close();
    EXPECT_FALSE(instance.IsWritable());
    EXPECT_FALSE(instance.HasKey("TargetFPS"));
    EXPECT_EQ(PreferenceStore(File()).GetInt("TargetFPS"), 30);
}

// Restores the variable on every exit path so the other tests see the process's own setting.
class EnvironmentOverride {
public:
    // Null removes the variable while "" sets it to an empty value; the location test needs both.
    // The old value is copied into a string because a later setenv may invalidate the pointer from
    // getenv.
    explicit EnvironmentOverride(const char* value) {
        const char* current = std::getenv(PreferenceStore::kEnvironmentVariable);
        if (current) _saved = current;
        if (value) {
            setenv(PreferenceStore::kEnvironmentVariable, value, 1);
        } else {
            unsetenv(PreferenceStore::kEnvironmentVariable);
        }
    }
    ~EnvironmentOverride() {
        if (_saved) {
            setenv(PreferenceStore::kEnvironmentVariable, _saved->c_str(), 1);
        } else {
            unsetenv(PreferenceStore::kEnvironmentVariable);
        }
    }

private:
    // Empty means the variable was not set at all, which differs from set but empty. The
    // destructor then removes it instead of writing "".
    std::optional<std::string> _saved;
};

TEST(PreferenceStoreLocation, EnvironmentWinsOverCommandLineWhichWinsOverThePlatformFolder) {
    const std::filesystem::path platform = "user-data";
    {
        // Each override lives in its own block, so it is undone before the next one saves the
        // current setting.
        EnvironmentOverride unset(nullptr);
        // An empty command-line value means none was given, and the choice falls to prefs.json in
        // the platform folder.
        EXPECT_EQ(PreferenceStore::ChooseFile("", platform), platform / "prefs.json");
        EXPECT_EQ(PreferenceStore::ChooseFile("mine.json", platform), std::filesystem::path("mine.json"));
    }
    {
        // A variable that is set but empty counts as not set, so the command line decides.
        EnvironmentOverride empty("");
        EXPECT_EQ(PreferenceStore::ChooseFile("mine.json", platform), std::filesystem::path("mine.json"));
    }
    {
        EnvironmentOverride set("from-test.json");
        EXPECT_EQ(PreferenceStore::ChooseFile("mine.json", platform), std::filesystem::path("from-test.json"));
        EXPECT_EQ(PreferenceStore::ChooseFile("", platform), std::filesystem::path("from-test.json"));
    }
}

}  // namespace
