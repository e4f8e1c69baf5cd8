// Kept rides end to end: a ride played in the window at 60 frames a second and replayed by the
// simulator from its recording ends at the same position bit for bit; a game killed mid-ride
// leaves a readable recording; a replay sought to a moment, forward or back, is in the state
// straight playback reaches there, and frames of any length ride the same.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "app/game/Game.h"
#include "app/game/GameWorld.h"
#include "app/session/KeptRides.h"
#include "app/session/RidingSession.h"
#include "engine/core/Log.h"
#include "engine/input/InputReplay.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/crash/CrashManager.h"
#include "game/replay/RideFile.h"
#include "game/replay/RideRecorder.h"
#include "game/replay/SimulationId.h"
#include "game/respawn/Respawn.h"
#include "game/vehicle/Bike.h"

namespace fs = std::filesystem;

namespace {

const fs::path kJumpRide = fs::path(LOAMLINE_SOURCE_DIR) / "tests/app/JumpRide.json";
// Off the deck after a manual and a hop: the rider comes off in the landing and the bike respawns.
constexpr const char* kScene = "drop:6";

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!engine::Window::DisplayAvailable(&reason)) GTEST_SKIP() << "no display: " << reason;
        std::string pattern = (fs::temp_directory_path() / "loamline-replay-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        _folder = pattern;
    }
    void TearDown() override {
        if (!_folder.empty()) fs::remove_all(_folder);
        unsetenv("SDL_AUDIODRIVER");
    }

    std::string Run(const std::string& command) const {
        const fs::path out = _folder / "out.txt";
        const int status = std::system(("timeout 120 " + command + " >" + out.string() + " 2>&1 </dev/null").c_str());
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << text;
        return text;
    }
    std::vector<fs::path> Rides() const {
        std::vector<fs::path> rides;
        if (!fs::exists(_folder / "rides")) return rides;
        for (const auto& entry : fs::directory_iterator(_folder / "rides")) rides.push_back(entry.path());
        return rides;
    }
    std::string Prefs() const { return (_folder / "prefs.json").string(); }

    fs::path _folder;
};

engine::Vec3 FinalPosition(const std::string& summary) {
    const size_t at = summary.find("\"final_position\": [");
    if (at == std::string::npos) return engine::Vec3(NAN);
    engine::Vec3 p;
    std::sscanf(summary.c_str() + at, "\"final_position\": [%f, %f, %f]", &p.x, &p.y, &p.z);
    return p;
}

TEST_F(Replay, ARideInTheWindowAt60FpsEndsWhereTheSimulatorReplayingItsRecordingEnds) {
    Run(std::string(LOAMLINE_GAME) + " --scene " + kScene + " --input " + kJumpRide.string() +
        " --frames 720 --hidden --size 160x90 --prefs " + Prefs());
    const std::vector<fs::path> rides = Rides();
    ASSERT_EQ(rides.size(), 1u);
    const Scripts::Replay::RideFile ride = Scripts::Replay::RideFile::Load(rides[0]);
    ASSERT_TRUE(ride.endPosition && ride.endTime);
    EXPECT_EQ(*ride.endTime, 12.0);
    EXPECT_EQ(ride.header.scene, kScene);

    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.17g", *ride.endTime);
    const std::string summary = Run(std::string(LOAMLINE_SIM) + " --scene " + kScene + " --input " + rides[0].string() +
                                    " --seconds " + seconds + " --summary");
    // Nine significant digits give a float back exactly.
    EXPECT_EQ(FinalPosition(summary), *ride.endPosition) << summary;
    EXPECT_NE(summary.find("\"crashes\": 1"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"MANUAL\""), std::string::npos) << "a trick on the way: " << summary;
    EXPECT_EQ(summary.find("\"landings\": 0"), std::string::npos) << "a jump off the deck: " << summary;
}

TEST_F(Replay, AGameKilledMidRideLeavesARecordingReadableToItsLastSecond) {
    const std::string command = std::string(LOAMLINE_GAME) + " --scene jump --input " + kJumpRide.string() +
                                " --frames 100000 --hidden --size 160x90 --prefs " + Prefs();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        freopen("/dev/null", "w", stderr);
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Until the recording holds the ride's first nine events (the last of them at 2.4 s).
    size_t events = 0;
    for (int i = 0; i < 600 && events < 9; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::vector<fs::path> rides = Rides();
        if (rides.size() != 1) continue;
        try {
            events = Scripts::Replay::RideFile::Load(rides[0]).recording.events.size();
        } catch (const engine::Error&) {
            ADD_FAILURE() << "unreadable while written";
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<fs::path> rides = Rides();
    ASSERT_EQ(rides.size(), 1u);
    const Scripts::Replay::RideFile ride = Scripts::Replay::RideFile::Load(rides[0]);
    EXPECT_FALSE(ride.endTime) << "never closed";
    const engine::InputRecording script = engine::InputRecording::Load(kJumpRide);
    ASSERT_GE(ride.recording.events.size(), 9u);
    ASSERT_LE(ride.recording.events.size(), script.events.size());
    for (size_t i = 0; i < ride.recording.events.size(); ++i) {
        EXPECT_EQ(ride.recording.events[i].control, script.events[i].control) << i;
        EXPECT_EQ(ride.recording.events[i].value, script.events[i].value) << i;
    }
}

// What a moment of the ride is: the bike's body and the crash and respawn counts.
struct Moment {
    engine::RigidBody::State body;
    int crashes = 0;
    int respawns = 0;
    bool operator==(const Moment& o) const {
        return body.position == o.body.position && body.rotation == o.body.rotation && body.velocity == o.body.velocity &&
               body.angularVelocity == o.body.angularVelocity && crashes == o.crashes && respawns == o.respawns;
    }
};

Moment Now(App::Game& game) {
    App::RidingSession& s = game.World().Session();
    return {s.GetBike().Main->GetState(), s.Crash().CrashCount(), s.GetRespawn().RespawnCount()};
}

// A kept ride of `script` on the drop, `seconds` long, under a header of this build, as the game
// writes it.
void WriteKeptRide(const fs::path& file, const fs::path& script, double seconds) {
    Scripts::Replay::RideHeader header;
    header.version = LOAMLINE_VERSION;
    header.simulation = Scripts::Replay::SimulationId();
    header.scene = kScene;
    header.startPosition = engine::Vec3(0.0f, 6.0f, 0.0f);
    header.preferences = Scripts::Replay::RideHeader::RidingPreferenceDefaults();
    Scripts::Replay::RideWriter writer(file, header);
    for (const engine::RecordedInputEvent& e : engine::InputRecording::Load(script).events) writer.Add(e);
    writer.Close(seconds, engine::Vec3(0.0f));
}

// The game watching a kept ride in a small hidden window, as `loamline --replay FILE` does.
App::GameOptions ReplayOptions(const fs::path& file, const std::string& prefs) {
    App::GameOptions options;
    options.replayFile = file.string();
    options.hidden = true;
    options.width = 160;
    options.height = 90;
    options.frames = 1;
    options.prefsFile = prefs;
    options.startup = false;  // as --replay parses: straight to riding
    return options;
}

int64_t RideStep(App::Game& game) {
    return game.World().GetRuntime().GetTime().StepCount() - game.World().Session().FirstStep();
}

// Frames as a player's machine gives them (fast, slow, uneven, the longest the game takes): the
// replay rides the same at every length. Pedalling off the drop, landing on the rider, the ragdoll
// tumbling, to 10 s; the last frame of each is cut to end on the step.
TEST_F(Replay, AReplayRidesTheSameRideAtAnyFrameLength) {
    const fs::path file = _folder / "ride.json";
    WriteKeptRide(file, fs::path(LOAMLINE_SOURCE_DIR) / "tests/app/JumpRun.json", 10.0);
    constexpr int64_t kSteps = 500;
    struct Pattern {
        const char* name;
        std::vector<double> frames;  // repeated
    };
    const Pattern patterns[] = {{"60 fps", {1.0 / 60.0}},
                                {"144 fps", {1.0 / 144.0}},
                                {"0.1 s frames", {0.1}},
                                {"uneven", {0.004, 0.1, 1.0 / 30.0, 0.071, 1.0 / 60.0, 0.045, 0.0}}};
    std::optional<Moment> reference;
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        App::Game game(ReplayOptions(file, Prefs()));
        ASSERT_TRUE(game.World().HasRide());
        game.World().SetOutputSize(160, 90);
        // Every frame stage runs (the cameras too); only the drawing is left out, to keep it quick.
        game.World().GetRenderer().SetDrawing(false);
        for (size_t i = 0; RideStep(game) < kSteps; ++i) {
            const double left = static_cast<double>(kSteps - RideStep(game)) * 0.02;
            game.World().Frame(std::min(pattern.frames[i % pattern.frames.size()], left));
        }
        ASSERT_EQ(RideStep(game), kSteps);
        const Moment now = Now(game);
        if (!reference) {
            reference = now;
            EXPECT_EQ(now.crashes, 1) << "the landing throws the rider";
        } else {
            EXPECT_TRUE(now == *reference);
        }
    }
}

// The Park ridden in the window's frames at 60 fps, with everything the window builds around the
// trail, then by the simulator from the same file: the same ride to the bit. Each ride throws the
// rider, respawns and throws them again; one rides on from a respawn while the rider's pose is
// solved only at the step, the other tumbles in a ragdoll past the start's tape poles.
TEST_F(Replay, AParkRideWithCrashesAndRespawnsEndsInTheWindowWhereTheSimulatorEndsIt) {
    for (const char* name : {"ParkCrashRide.json", "ParkTumbleRide.json"}) {
        SCOPED_TRACE(name);
        Scripts::Replay::RideFile kept = Scripts::Replay::RideFile::Load(fs::path(LOAMLINE_SOURCE_DIR) / "tests/app" / name);
        ASSERT_TRUE(kept.endTime);
        kept.header.version = LOAMLINE_VERSION;
        kept.header.simulation = Scripts::Replay::SimulationId();
        const fs::path file = _folder / name;
        {
            Scripts::Replay::RideWriter writer(file, kept.header);
            for (const engine::RecordedInputEvent& e : kept.recording.events) writer.Add(e);
            writer.Close(*kept.endTime, engine::Vec3(0.0f));
        }
        const int64_t steps = static_cast<int64_t>(*kept.endTime / 0.02 + 0.5);
        App::Game game(ReplayOptions(file, Prefs()));
        ASSERT_TRUE(game.World().HasRide());
        game.World().SetOutputSize(160, 90);
        // Every frame stage runs; only the drawing is left out, to keep it quick.
        game.World().GetRenderer().SetDrawing(false);
        while (RideStep(game) < steps) {
            game.World().Frame(std::min(1.0 / 60.0, static_cast<double>(steps - RideStep(game)) * 0.02));
        }
        ASSERT_EQ(RideStep(game), steps);
        const Moment window = Now(game);
        EXPECT_GE(window.crashes, 2);
        EXPECT_GE(window.respawns, 1);

        const std::string summary = Run(std::string(LOAMLINE_SIM) + " --scene park --input " + file.string() +
                                        " --seconds " + std::to_string(*kept.endTime) + " --summary");
        EXPECT_EQ(FinalPosition(summary), window.body.position) << summary;
        EXPECT_NE(summary.find("\"crashes\": " + std::to_string(window.crashes)), std::string::npos) << summary;
        EXPECT_NE(summary.find("\"respawns\": " + std::to_string(window.respawns)), std::string::npos) << summary;
    }
}

TEST_F(Replay, ASeekForwardOrBackLandsInTheStateStraightPlaybackReaches) {
    const fs::path file = _folder / "ride.json";
    WriteKeptRide(file, kJumpRide, 12.0);
    // SDL's stand-in sound driver gives a program one output device at a time, as many systems do:
    // the world shown must hold it, whichever spare a seek shows.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    App::Game game(ReplayOptions(file, Prefs()));
    ASSERT_TRUE(game.World().HasRide());
    game.World().SetOutputSize(160, 90);

    // The spare worlds seeks start from (at 0, 2, 4 ... 10 s of this 12 s ride): the replay
    // holds at its start, in the window's frames, until they are ready...
    EXPECT_TRUE(game.PreparingSeeks());
    for (int frame = 0; game.PreparingSeeks(); ++frame) {
        ASSERT_LT(frame, 600) << "the spares never got ready";
        game.Frame(1.0 / 60.0);
        ASSERT_EQ(game.ReplayTime(), 0.0) << "nothing plays meanwhile";
    }
    // ...so a seek from the replay's first moment runs on from the spare at 4 s, not from the start.
    EXPECT_EQ(game.SeekReplay(230 * 0.02), 200);
    const Moment early = Now(game);
    // Back to the start (the spare there), and the spares made whole again for the straight
    // playback, which then runs beside them.
    EXPECT_EQ(game.SeekReplay(0.0), 0);
    EXPECT_TRUE(game.PrepareSeeks(1e9));
    // Straight playback at 60 frames a second, noting the moments to seek to: on the deck, in
    // the air, just after the crash, after the respawn.
    // In steps of 0.02 s: 2 s, 4.6 s, 7.3 s, 11.5 s.
    std::vector<double> marks;
    for (int steps : {100, 230, 365, 575}) marks.push_back(steps * 0.02);
    std::map<double, Moment> straight;
    for (double mark : marks) {
        while (game.ReplayTime() < mark - 1e-9) game.World().Frame(1.0 / 60.0);
        ASSERT_EQ(game.ReplayTime(), mark) << "60 Hz frames pass every step";
        straight[mark] = Now(game);
    }
    EXPECT_GE(straight[marks[3]].respawns, 1) << "the ride crashed and respawned by the last mark";
    EXPECT_GE(straight[marks[2]].crashes, 1) << "the third mark is after the crash";
    EXPECT_TRUE(early == straight[marks[1]]);
    // Back and forward: from the nearest spare before the moment, or on from where the replay
    // is; every other seek before the spares made up for the one it took (so the next one runs
    // on from an earlier spare), the last from a fresh ride.
    int seek = 0;
    for (double mark : {marks[2], marks[0], marks[3], marks[1], marks[2], marks[0]}) {
        SCOPED_TRACE(mark);
        if (seek == 5) game.DropSpareWorlds();
        game.SeekReplay(mark);
        EXPECT_EQ(game.ReplayTime(), mark);
        EXPECT_TRUE(Now(game) == straight[mark]);
        EXPECT_TRUE(game.World().Session().Audio().HasDevice()) << "the world shown is heard";
        if (++seek % 2 == 0) {
            EXPECT_TRUE(game.PrepareSeeks(1e9));
        }
    }
}

// What the window shows, paused at the moment (the timeline then says the same on both sides).
engine::Image PausedPicture(App::Game& game) {
    game.SetReplayPlaying(false);
    game.Frame(1.0 / 60.0);
    return game.World().GetRenderer().ReadOutputPixels();
}

TEST_F(Replay, AfterASeekThePictureIsTheOneStraightPlaybackShowsAtThatMoment) {
    const fs::path file = _folder / "ride.json";
    WriteKeptRide(file, kJumpRide, 12.0);
    App::Game game(ReplayOptions(file, Prefs()));
    ASSERT_TRUE(game.World().HasRide());
    EXPECT_TRUE(game.PrepareSeeks(1e9));
    // Straight playback in the window's frames at 60 a second, paused at each moment to look: in
    // the air, the rider on the ground after the crash, riding again after the respawn.
    const double air = 230 * 0.02, down = 365 * 0.02, again = 575 * 0.02;
    std::map<double, engine::Image> straight;
    for (double mark : {air, down, again}) {
        game.SetReplayPlaying(true);
        while (game.ReplayTime() < mark - 1e-9) game.Frame(1.0 / 60.0);
        straight[mark] = PausedPicture(game);
    }
    // Back to a spare run on, on to a later one, and from a fresh ride: the same pixels, every one
    // (the same frames lead there, and the sky drifts on while nothing is drawn).
    for (double mark : {down, again, air}) {
        SCOPED_TRACE(mark);
        if (mark == air) game.DropSpareWorlds();
        game.SetReplayPlaying(true);
        game.SeekReplay(mark);
        const engine::Image seen = PausedPicture(game);
        const engine::Image& expected = straight[mark];
        ASSERT_EQ(seen.rgba.size(), expected.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < seen.rgba.size(); ++i) differing += seen.rgba[i] != expected.rgba[i];
        EXPECT_EQ(differing, 0u) << "bytes differing of " << seen.rgba.size();
    }
}

}  // namespace
