// Files from outside the program, as a hostile user would hand them to each reader: every one
// gets a clear error naming the file, the element and the fault, and none aborts, hangs or
// exhausts memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/core/DataJson.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/input/InputDefinition.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory that lives as long as the object. Files and pipes made through it disappear
// with it, so paths it returned must not be used after its end.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "loamline-hostile-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and it
        // creates a directory with a unique name. Test runs side by side therefore don't share
        // files.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        _path = pattern;
    }
    ~Folder() {
        // With an error code remove_all reports a failed deletion instead of throwing, which
        // matters because an exception leaving a destructor ends the program.
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    fs::path Write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the path reaches a reader. Binary mode and the string's own length keep odd
        // bytes, NUL included, as given. A file of the same name is overwritten.
        std::ofstream(_path / name, std::ios::binary) << bytes;
        return _path / name;
    }
    // Opening a pipe for reading normally blocks until someone opens it for writing, and no one
    // does here. A reader that opened it without looking at its type first would hang the test.
    fs::path Fifo(const std::string& name) const {
        const fs::path path = _path / name;
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        return path;
    }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

// Nested(2) gives "[[]]". The brackets balance, so depth is the only thing a reader can object to.
std::string Nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

// A reader under test: loads the file, throwing DataError.
struct Reader {
    const char* name;
    std::function<void(const fs::path&)> load;
};

// The loaded results are dropped, as only the thrown error counts. The names also serve as keys:
// the number test picks its reader by comparing them.
std::vector<Reader> Readers() {
    return {
        {"ride file", [](const fs::path& file) { engine::InputRecording::Load(file); }},
        {"input definition",
         [](const fs::path& file) {
             // This reader fills an existing input system, so each call builds a new runtime and
             // nothing carries over from one file to the next.
             engine::Runtime runtime(0.02);
             engine::InputSystem& system = engine::InputSystem::Install(runtime);
             engine::LoadInputDefinition(system, file);
         }},
        {"animator controller", [](const fs::path& file) { engine::AnimatorControllerLoader::LoadFile(file); }},
        {"data file", [](const fs::path& file) { engine::LoadDataJson(file, file.filename().string(), "the data file"); }},
    };
}

// Passes only if the load throws a DataError whose message holds both the file name and the
// fragment. An exception of another type is not caught here and fails the whole test.
void ExpectError(const Reader& reader, const fs::path& file, const std::string& name, const std::string& fragment) {
    SCOPED_TRACE(std::string(reader.name) + ": " + name);
    try {
        reader.load(file);
        // Reached only when the load did not throw. The failure is not fatal, so the remaining
        // readers and cases still run.
        ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_NE(message.find(fragment), std::string::npos) << message;
    }
}

TEST(HostileFiles, EveryReaderRefusesWhatIsNotAReadableJsonFileNamingIt) {
    Folder folder;
    struct Case {
        std::string name;
        std::function<fs::path()> make;
        const char* fragment;
    };
    // Each file has one fault. The lone byte e9 is not valid UTF-8. The NUL case passes its
    // length, 9, because a plain C string would end at the NUL. 1e309 is too large even for a
    // double, while -1e39 fits a double but not a float. The large file is 17 MiB of spaces inside
    // an otherwise valid empty array, so only its size can be refused.
    const Case cases[] = {
        {"truncated.json", [&] { return folder.Write("truncated.json", "{\"events\": [{\"t\": 0"); }, "not valid JSON: line 1"},
        {"empty.json", [&] { return folder.Write("empty.json", ""); }, "not valid JSON"},
        {"trailing.json", [&] { return folder.Write("trailing.json", "{} {}"); }, "not valid JSON"},
        {"latin1.json", [&] { return folder.Write("latin1.json", "{\"name\": \"caf\xe9\"}"); }, "not valid JSON"},
        {"nul.json", [&] { return folder.Write("nul.json", std::string("{\"a\"\0: 1}", 9)); }, "not valid JSON"},
        {"overflow.json", [&] { return folder.Write("overflow.json", "{\"x\": 1e309}"); }, "x: the number 1e309 is outside the float range"},
        {"negative.json", [&] { return folder.Write("negative.json", "{\"x\": [0, -1e39]}"); }, "x[1]: the number -1e39 is outside the float range"},
        {"deep.json", [&] { return folder.Write("deep.json", Nested(100000)); }, "nested deeper than 64 levels"},
        {"large.json", [&] { return folder.Write("large.json", "[" + std::string(17u << 20, ' ') + "]"); }, "larger than 16 MiB"},
        {"pipe.json", [&] { return folder.Fifo("pipe.json"); }, "not a regular file"},
        {"zero", [] { return fs::path("/dev/zero"); }, "not a regular file"},
        {"folder.json", [&] { fs::create_directory(folder.Path() / "folder.json"); return folder.Path() / "folder.json"; }, "not a regular file"},
        {"missing.json", [&] { return folder.Path() / "missing.json"; }, "no such file"},
    };
    for (const Case& c : cases) {
        const fs::path file = c.make();
        // The file is made once and then given to all four readers, which must refuse it with the
        // same wording.
        for (const Reader& reader : Readers()) ExpectError(reader, file, c.name, c.fragment);
    }
}

TEST(HostileFiles, NumbersBeyondAFloatAreRefusedWhereTheReaderMeetsThem) {
    Folder folder;
    struct Case {
        // The reader name must be spelled as in Readers(), since a case whose name matches none
        // would check nothing.
        const char* reader;  // which of Readers()
        const char* text;
        const char* fragment;
    };
    // The fragments hold the path to the number, so they also check that the reader tracks where
    // it is. In the leftStick case both elements are out of range and the first, value[0], is
    // named. 99999999999 fits a float but exceeds the int maximum of 2147483647.
    const Case cases[] = {
        {"ride file", R"({"events": [{"t": 1e309, "control": "<Keyboard>/q", "value": 1}]})", "events[0].t: the number 1e309"},
        {"ride file", R"({"events": [{"t": 0, "control": "<Gamepad>/leftStick", "value": [1e39, -1e39]}]})",
         "events[0].value[0]: the number 1e39"},
        {"ride file", R"({"events": [{"t": 1e39, "control": "<Keyboard>/q", "value": 1}]})", "events[0].t: the number 1e39"},
        {"animator controller", R"({"layers": [{"name": "Base", "states": [{"name": "A", "length": 1,
            "transitions": [{"to": "A", "duration": 1e309}]}]}]})",
         "layers[0].states[0].transitions[0].duration: the number 1e309"},
        {"animator controller", R"({"parameters": [{"name": "N", "type": "int", "default": 99999999999}],
            "layers": [{"name": "Base", "states": [{"name": "A", "length": 1}]}]})", "outside the int range"},
        {"input definition", R"({"maps": [{"name": "Bike", "duration": 1e309, "actions": [], "bindings": []}]})",
         "maps[0].duration: the number 1e309"},
    };
    for (const Case& c : cases) {
        const fs::path file = folder.Write("numbers.json", c.text);
        for (const Reader& reader : Readers()) {
            if (std::string(reader.name) == c.reader) ExpectError(reader, file, "numbers.json", c.fragment);
        }
    }
}

TEST(HostileFiles, TheLimitsAreThoseAskedFor) {
    engine::DataLimits limits;
    limits.maxDepth = 3;
    limits.maxBytes = 10;
    // Each text tests one limit. This one has depth 3 and 7 bytes, so it passes; the next has
    // depth 4 in 9 bytes and fails on depth alone; the last has depth 1 in 13 bytes and fails on
    // size alone.
    EXPECT_NO_THROW(engine::ParseDataJson("[[[1]]]", "t", limits));
    EXPECT_THROW(engine::ParseDataJson("[[[[1]]]]", "t", limits), engine::DataError);
    EXPECT_THROW(engine::ParseDataJson("[1,2,3,4,5,6]", "t", limits), engine::DataError);
    // The largest float and the smallest denormal are floats; 3.5e38 is not.
    EXPECT_NO_THROW(engine::ParseDataJson("[3.4028234e38, -3.4028234e38, 1e-45]", "t"));
    EXPECT_THROW(engine::ParseDataJson("[3.5e38]", "t"), engine::DataError);
}

// The preference store never throws: what it cannot read it reports, moves aside or refuses.
TEST(HostileFiles, ThePreferenceStoreKeepsWhatItCannotReadAndNeverHangs) {
    engine::Log::Instance().SetEcho(false);
    struct Case {
        const char* name;
        std::string bytes;  // empty: a named pipe
        bool movedAside;    // otherwise refused and left alone
        const char* fragment;
    };
    // The store's limits are lower than those of the readers above: 32 levels and 1 MiB. The large
    // case exceeds the latter by its string value alone, which is 1 MiB plus one byte.
    const Case cases[] = {
        {"overflow", R"({"MasterVolume": 1e39})", true, "MasterVolume: the number 1e39 is outside the float range"},
        {"deep", "{\"k\": " + Nested(100000) + "}", true, "nested deeper than 32 levels"},
        {"deep-30k", "{\"k\": " + Nested(30000) + "}", true, "nested deeper than 32 levels"},
        {"large", "{\"k\": \"" + std::string((1u << 20) + 1, 'x') + "\"}", true, "larger than 1 MiB"},
        {"pipe", "", false, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const fs::path file = folder.Path() / "prefs.json";
        if (c.bytes.empty()) {
            folder.Fifo("prefs.json");
        } else {
            folder.Write("prefs.json", c.bytes);
        }
        // Without this, a message left by the previous case could satisfy the check below, as two
        // cases expect the same text.
        engine::Log::Instance().Clear();
        {
            // The constructor reads the file, so its message can be checked at once. The inner
            // block destroys the store before the folder is examined.
            engine::PreferenceStore store(file);
            EXPECT_TRUE(engine::Log::Instance().Contains(c.movedAside ? engine::LogLevel::Warning : engine::LogLevel::Error,
                                                         c.fragment));
            // After moving a bad file aside the store starts afresh and can save. When it refuses
            // the file it stays usable in memory, but Save returns false.
            EXPECT_EQ(store.IsWritable(), c.movedAside);
            store.SetInt("k", 1);
            EXPECT_EQ(store.Save(), c.movedAside);
        }
        int backups = 0;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            // rfind with position 0 tests only the start of the name, so this is a prefix check.
            if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
                ++backups;
                // An equal size shows that the user's original bytes were kept whole, not cut at
                // the limit.
                EXPECT_EQ(fs::file_size(entry.path()), c.bytes.size());
            }
        }
        EXPECT_EQ(backups, c.movedAside ? 1 : 0);
        if (c.movedAside) {
            // The new file holds just the one integer set above. file_size throws if the file is
            // absent, so this also shows that Save created it.
            EXPECT_LT(fs::file_size(file), 100u);
        } else {
            // The refused Save must neither replace nor remove the pipe.
            EXPECT_TRUE(fs::is_fifo(file));
        }
    }
}

}  // namespace
