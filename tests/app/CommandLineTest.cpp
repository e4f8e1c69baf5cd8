// Hostile command lines for both programs: each is refused before anything runs, with exit 2 and
// one line naming the option and the value; write errors at the end give a message and a non-zero
// exit; neither program aborts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// What one finished run left behind. An exitCode of -1 means there was no normal exit, and no case
// expects that value.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `program args` through the shell with a time limit, so a hang fails the test instead of the run.
Result RunProgram(const std::string& program, const std::string& args) {
    // The process id keeps parallel test processes apart, and the counter keeps the runs within
    // one process apart.
    static int s_run = 0;
    const fs::path folder = fs::temp_directory_path();
    const fs::path out = folder / ("loamline-cli-" + std::to_string(::getpid()) + "-" + std::to_string(++s_run) + ".out");
    const fs::path err = fs::path(out).replace_extension(".err");
    // The arguments reach the shell unquoted, so spaces separate them and a path with a space
    // would break into two. When the limit is hit, timeout exits with 124, which no case expects.
    // Standard input is empty, so a program that reads it gets end of file instead of waiting.
    const std::string command =
        "timeout 60 " + program + " " + args + " >" + out.string() + " 2>" + err.string() + " </dev/null";
    const int status = std::system(command.c_str());
    Result result;
    // std::system returns a wait status, from which the exit code has to be extracted. A program
    // that aborts shows up as -1 or as a code above 128, and both fail the comparison.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A file that cannot be opened reads as an empty string, so the expectations on the text fail
    // rather than this helper.
    auto slurp = [](const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    result.out = slurp(out);
    result.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

// The last line on standard error, which is the program's own (the log may warn before it).
std::string LastLine(const std::string& text) {
    // The closing newlines go first, or the search below would find the final one and return an
    // empty line. "warning\nloamline: bad\n" gives "loamline: bad".
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    const size_t newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

// Gives every test its own folder holding a named pipe and a recording with an impossible time,
// and runs single cases against a program.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "loamline-cli-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer,
        // and the folder name is read back from it afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        _folder = pattern;
        // Nothing ever writes to this pipe. A program that opened it for reading before checking
        // the file type would block until the time limit.
        ASSERT_EQ(::mkfifo((_folder / "pipe").c_str(), 0600), 0);
        // 1e309 is beyond even a double, whose largest value is about 1.8e308. The temporary
        // stream closes at the end of the statement, so the file is complete before a program
        // reads it.
        std::ofstream(_folder / "ride.json") << R"({"events": [{"t": 1e309, "control": "<Keyboard>/q", "value": 1}]})";
    }
    void TearDown() override { fs::remove_all(_folder); }

    struct Case {
        std::string args;
        int exitCode;
        std::string fragment;  // in the last line of standard error
    };
    // The expectations do not stop the test, so one bad case still lets the rest of the table run.
    // The program's name must open the last line, while the fragment may stand anywhere in it.
    void Check(const std::string& program, const char* name, const Case& c) {
        SCOPED_TRACE(std::string(name) + " " + c.args);
        const Result r = RunProgram(program, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const std::string line = LastLine(r.err);
        // Searching backwards from position 0 can match only at the very start; any other result
        // means the prefix is missing.
        EXPECT_EQ(line.rfind(std::string(name) + ": ", 0), 0u) << r.err;
        EXPECT_NE(line.find(c.fragment), std::string::npos) << r.err;
    }
    // An empty name gives the folder itself with a trailing separator, which the telemetry case
    // uses as a path that is a folder.
    std::string In(const std::string& name) const { return (_folder / name).string(); }

    fs::path _folder;
};

TEST_F(CommandLine, BothProgramsPrintTheirUsageOnHelp) {
    for (const char* program : {LOAMLINE_SIM, LOAMLINE_GAME}) {
        const Result r = RunProgram(program, "--help");
        EXPECT_EQ(r.exitCode, 0) << program;
        // Help that was asked for belongs on standard output, so the text is looked for there and
        // not on standard error.
        EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("park|flat"), std::string::npos) << r.out;
    }
}

TEST_F(CommandLine, TheSimulatorRefusesEveryValueOutOfRangeBeforeItRuns) {
    // Neighbouring cases take different paths: 1e39 parses and fails the range, while 1e400 is too
    // large even for a double and is refused as a number. One second is 50 steps, so --every 60
    // would never write a row. /dev/zero has no end, so it must be refused before it is read.
    // /dev/full opens normally and fails only on writing, which is why that case runs and expects
    // 4 instead of 2.
    const Case cases[] = {
        {"--scene park --seconds 1e18", 2, "--seconds must be from 0 to 86400, got 1e18"},
        {"--scene park --seconds 4e16", 2, "--seconds must be from 0 to 86400"},
        {"--scene park --seconds -1", 2, "--seconds must be from 0"},
        {"--scene park --seconds inf", 2, "--seconds expects a number, got 'inf'"},
        {"--scene park --every 1e10 --telemetry " + In("t.csv"), 2, "--every must be from 1 to"},
        {"--scene park --seconds 1 --every 60 --telemetry " + In("t.csv"), 2, "more than the run's 50 steps"},
        {"--scene park --every 2.5", 2, "--every expects a whole number"},
        {"--scene park --spawn 1e39,0,0,0", 2, "x must be from -200 to 200, got 1e39"},
        {"--scene park --spawn 1e400,0,0,0", 2, "--spawn expects a number"},
        {"--scene flat --spawn 0,5000,0,0", 2, "outside the scene \"flat\": y must be from"},
        {"--scene jump --spawn 0,0,-9000,0", 2, "z must be from -600 to 600"},
        {"--scene park --spawn 0,0,0,1e9", 2, "--spawn yawDeg must be from -360 to 360"},
        {"--scene slope:80", 2, "slope:DEG needs 0 <= DEG <= 75, got slope:80"},
        {"--scene slope:-5", 2, "slope:DEG needs 0 <= DEG <= 75"},
        {"--scene moon", 2, "--scene expects park, flat, jump, slope:DEG or drop:H, got 'moon'"},
        {"--scene drop:0", 2, "drop:H needs 0 < H <= 20, got drop:0"},
        {"--seconds 1", 2, "--scene is required"},
        {"--scene park --data " + In("nowhere"), 2, "is not a folder"},
        {"--scene park --telemetry " + In("no/such/folder.csv"), 2, "--telemetry cannot write"},
        {"--scene park --telemetry " + In(""), 2, "is a folder"},
        {"--scene park --input /dev/zero", 2, "/dev/zero: the input recording cannot be read (not a regular file)"},
        {"--scene park --input " + In("pipe"), 2, "pipe: the input recording cannot be read (not a regular file)"},
        {"--scene park --input " + In("ride.json"), 2, "ride.json: events[0].t: the number 1e309 is outside the float range"},
        {"--scene park --input " + In("missing.json"), 2, "missing.json: the input recording cannot be read (no such file)"},
        {"--scene park --fps 1e9", 2, "--fps must be from 10 to 1000, got 1e9"},
        {"--scene park --fps 60-30", 2, "--fps expects HZ or LO-HI"},
        {"--scene park --fast", 2, "unknown argument '--fast'"},
        {"--scene park --seconds 0.1 --telemetry /dev/full", 4, "writing the telemetry file '/dev/full' failed"},
    };
    for (const Case& c : cases) Check(LOAMLINE_SIM, "loamline-sim", c);
}

TEST_F(CommandLine, BothProgramsTakeTheSameSceneNames) {
    for (const char* scene : {"park", "Park", "flat", "jump", "slope:12.5"}) {
        SCOPED_TRACE(scene);
        // At 50 steps a second, 0.04 seconds is two steps, enough to show that the scene name was
        // accepted and built.
        EXPECT_EQ(RunProgram(LOAMLINE_SIM, std::string("--scene ") + scene + " --seconds 0.04").exitCode, 0);
    }
    // The game with a preferences file that is a pipe: refused, not waited on.
    const Result r = RunProgram(LOAMLINE_GAME, "--scene park --frames 1 --hidden --size 64x64 --prefs " + In("pipe"));
    // An unusable preferences file is reported but does not fail the run. The whole error text is
    // searched because other log lines may follow the message.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
}

TEST_F(CommandLine, TheGameRefusesEveryValueOutOfRangeBeforeTheWindowOpens) {
    // The cases with exit code 2 are refused command lines. The one with code 1 is valid and fails
    // only when the finished picture is written, and the loop below tells them apart by that code.
    const Case cases[] = {
        {"--scene moon", 2, "--scene expects park, flat, jump, slope:DEG or drop:H, got 'moon'"},
        {"--scene slope:80", 2, "slope:DEG needs 0 <= DEG <= 75"},
        {"--size 99999x99999", 2, "--size width must be from 64 to 8192, got 99999"},
        {"--size 800x1e9", 2, "--size height must be from 64 to 8192"},
        {"--size 800", 2, "--size expects WIDTHxHEIGHT"},
        {"--frames 1e20", 2, "--frames must be from 1 to"},
        {"--frames 0", 2, "--frames must be from 1"},
        {"--screenshot " + In("no/such/folder.png"), 2, "--screenshot cannot write"},
        {"--data " + In("nowhere"), 2, "--data '" + In("nowhere") + "' is not a folder"},
        {"--input /dev/zero", 2, "the input recording cannot be read (not a regular file)"},
        {"--input " + In("ride.json"), 2, "events[0].t: the number 1e309 is outside the float range"},
        {"--frames", 2, "--frames needs a value"},
        {"--fullscreen", 2, "unknown argument '--fullscreen'"},
        {"--scene park --frames 1 --hidden --size 64x64 --screenshot /dev/full", 1, "Could not write screenshot \"/dev/full\""},
    };
    for (const Case& c : cases) {
        // The last case renders; its message is the log's own warning line.
        if (c.exitCode == 1) {
            // Check cannot be used here, because it requires the last line to start with the
            // program's name.
            SCOPED_TRACE(c.args);
            const Result r = RunProgram(LOAMLINE_GAME, c.args);
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(LastLine(r.err).find(c.fragment), std::string::npos) << r.err;
            continue;
        }
        Check(LOAMLINE_GAME, "loamline", c);
    }
}

}  // namespace
