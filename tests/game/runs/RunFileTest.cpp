// The stored best run: what is written reads back as it was, and a damaged file is refused with a
// message naming it, never half read.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "game/runs/RunCourse.h"
#include "game/runs/RunFile.h"
#include "game/runs/RunTimes.h"
#include "game/runs/TimedRuns.h"

namespace {

using Scripts::Runs::GhostPose;
using Scripts::Runs::RunFile;
using Scripts::Runs::RunRecord;

RunRecord SampleRun(int steps = 40, int parts = 3) {
    RunRecord run;
    run.course = "jump";
    run.totalSteps = steps;
    run.segmentSteps = {10, 15, steps - 25};
    run.track = Scripts::Runs::PoseTrack(parts);
    for (int i = 0; i <= steps; ++i) {
        GhostPose p;
        p.bike.position = engine::Vec3(0.1f * i, 0.5f, 0.37f * i);
        p.bike.rotation = engine::AngleAxis(2.0f * i, engine::kUp);
        p.parts.resize(static_cast<size_t>(parts));
        for (int k = 0; k < parts; ++k) p.parts[static_cast<size_t>(k)].position = engine::Vec3(k, 0.01f * i, 0);
        p.rider.position = engine::Vec3(0, 1, 0);
        p.bones[3].rotation = engine::AngleAxis(3.0f * i, engine::kRight);
        run.track.Add(p);
    }
    return run;
}

TEST(RunTimes, StepsReadAsMinutesSecondsAndHundredths) {
    struct Case {
        int64_t steps;
        const char* time;
        const char* delta;
    } cases[] = {
        {0, "0:00.00", "+0.00"},     {1, "0:00.02", "+0.02"},   {-42, "0:00.00", "-0.84"},
        {397, "0:07.94", "+7.94"},   {3000, "1:00.00", "+60.00"}, {18000, "6:00.00", "+360.00"},
    };
    for (const Case& c : cases) {
        if (c.steps >= 0) {
            EXPECT_EQ(Scripts::Runs::FormatRunTime(c.steps, 0.02), c.time) << c.steps;
        }
        EXPECT_EQ(Scripts::Runs::FormatRunDelta(c.steps, 0.02), c.delta) << c.steps;
    }
}

struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("loamline-runfile-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    Folder() {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

TEST(RunFile, WhatIsStoredReadsBackAsItWas) {
    Folder folder;
    // Long enough for the track to span several of its storage blocks.
    const RunRecord run = SampleRun(2100);
    RunFile::Save(folder.path / "jump.run", run);
    const RunRecord back = RunFile::Load(folder.path / "jump.run", "jump", 0.02);
    EXPECT_EQ(back.totalSteps, run.totalSteps);
    EXPECT_EQ(back.segmentSteps, run.segmentSteps);
    ASSERT_EQ(back.track.Size(), run.track.Size());
    EXPECT_EQ(back.track.PartCount(), 3);
    for (int64_t i = 0; i <= run.totalSteps; ++i) {
        EXPECT_EQ(back.track.BikeAt(i).position, run.track.BikeAt(i).position) << i;
        EXPECT_EQ(back.track.BikeAt(i).position, engine::Vec3(0.1f * i, 0.5f, 0.37f * i)) << i;
        if (i % Scripts::Runs::PoseTrack::kBodyEvery == 0) {
            const GhostPose body = back.track.At(i);
            EXPECT_EQ(body.parts[2].position, engine::Vec3(2, 0.01f * i, 0)) << i;
            EXPECT_EQ(body.bones[3].rotation, engine::AngleAxis(3.0f * i, engine::kRight)) << i;
        }
    }
    // Odd steps come between two body samples.
    const GhostPose between = back.track.At(5);
    EXPECT_NEAR(between.parts[2].position.y, 0.05f, 1e-6f);
    EXPECT_NEAR(engine::Angle(between.bones[3].rotation, engine::AngleAxis(15.0f, engine::kRight)), 0.0f, 0.05f);
    EXPECT_FALSE(std::filesystem::exists(folder.path / "jump.run.new"));
}

// The fuzzer's seed, written by hand from the format: the format as this build reads it.
TEST(RunFile, TheHandWrittenSeedReads) {
    const RunRecord run =
        RunFile::Load(std::string(LOAMLINE_SOURCE_DIR) + "/tests/fuzz/seeds/run_file/two_steps.run", "jump", 0.02);
    EXPECT_EQ(run.totalSteps, 2);
    EXPECT_EQ(run.track.Size(), 3u);
    EXPECT_FLOAT_EQ(run.track.BikeAt(2).position.z, 0.6f);
}

// A save that cannot be written (here the temporary's name is taken by a folder) throws naming the
// file and leaves the stored run as it was.
TEST(RunFile, AFailedSaveLeavesTheStoredRunAsItWas) {
    Folder folder;
    const std::filesystem::path file = folder.path / "jump.run";
    RunFile::Save(file, SampleRun(40));
    std::filesystem::create_directories(folder.path / "jump.run.new");
    try {
        RunFile::Save(file, SampleRun(30));
        ADD_FAILURE() << "saved through a folder";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(RunFile::Load(file, "jump", 0.02).totalSteps, 40);
}

struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
    const char* message;  // part of the error
};

TEST(RunFile, ADamagedFileIsRefusedNamingTheFileAndWhatIsWrong) {
    const std::vector<Damage> cases = {
        {"empty", [](std::string& b) { b.clear(); }, "not a run file"},
        {"another file", [](std::string& b) { b = "{\"events\": []}"; }, "not a run file"},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, "checksum"},
        {"a byte changed", [](std::string& b) { b[b.size() / 3] ^= 0x40; }, "checksum"},
    };
    Folder folder;
    const std::vector<uint8_t> good = RunFile::Encode(SampleRun());
    for (const Damage& d : cases) {
        std::string bytes(good.begin(), good.end());
        d.apply(bytes);
        const std::filesystem::path file = folder.path / "jump.run";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        try {
            RunFile::Load(file, "jump", 0.02);
            ADD_FAILURE() << d.name << ": read";
        } catch (const engine::DataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(file.string()), std::string::npos) << d.name << ": " << what;
            EXPECT_NE(what.find(d.message), std::string::npos) << d.name << ": " << what;
        }
    }
}

// Files that pass the checksum but say the wrong thing (written by another build or for another
// course) are refused by the field they get wrong.
TEST(RunFile, ARunOfAnotherCourseStepOrTimeIsRefused) {
    RunRecord other = SampleRun();
    other.course = "Park";
    EXPECT_THROW(RunFile::Decode(std::string_view(reinterpret_cast<const char*>(RunFile::Encode(other).data()),
                                                  RunFile::Encode(other).size()),
                                 "x.run", "jump", 0.02),
                 engine::DataError);
    const std::vector<uint8_t> good = RunFile::Encode(SampleRun());
    const std::string_view bytes(reinterpret_cast<const char*>(good.data()), good.size());
    EXPECT_THROW(RunFile::Decode(bytes, "x.run", "jump", 0.01), engine::DataError);
    RunRecord uneven = SampleRun();
    uneven.segmentSteps[0] += 1;
    const std::vector<uint8_t> u = RunFile::Encode(uneven);
    try {
        RunFile::Decode(std::string_view(reinterpret_cast<const char*>(u.data()), u.size()), "x.run", "jump", 0.02);
        ADD_FAILURE() << "read splits that do not add up";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("add up"), std::string::npos) << e.what();
    }
}

// A damaged best is ignored with a warning: nothing crashes, and the file stays until a finished
// run replaces it (setting it aside as ".damaged").
TEST(RunFile, ADamagedBestIsIgnoredAndLeftInPlace) {
    Folder folder;
    std::ofstream(folder.path / "jump.run", std::ios::binary) << "LMLNRUN garbage that is not a run at all";
    Scripts::Runs::RunCourse course;
    course.name = "jump";
    course.gates.resize(2);
    engine::Log::Instance().SetEcho(false);
    Scripts::Runs::TimedRuns runs(course, 0.02, folder.path);
    EXPECT_EQ(runs.Best(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder.path / "jump.run"));
}

}  // namespace
