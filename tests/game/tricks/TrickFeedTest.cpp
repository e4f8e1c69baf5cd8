// The trick feed, ridden: scripted gamepad rides through the game's own session that land each
// kind of trick, and what the feed names for them.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../vehicle/BikeRig.h"
#include "game/crash/CrashManager.h"
#include "game/tricks/TrickFeed.h"

namespace {

using bikerig::BikeRig;
using bikerig::PreloadedTakeOff;
using Scripts::Vehicle::TrickType;

// The jump ground with its landing 30 m past the lip: the bike comes down on the flat.
Content::TestGroundSettings KickerToFlat() {
    Content::TestGroundSettings g;
    g.landing.gap = 30.0f;
    return g;
}

std::string Feed(const BikeRig& rig) {
    std::string s;
    for (const auto& landed : rig.session->Tricks().Landed()) s += (s.empty() ? "" : " | ") + landed.Text();
    return s;
}

// A preloaded jump off the kicker (the stick at (whip, pitch) while crouched), then the ride away.
std::unique_ptr<BikeRig> Jump(float whip, float pitch) {
    auto rig = std::make_unique<BikeRig>("jump", -160.0f, KickerToFlat());
    PreloadedTakeOff(*rig, whip, pitch);
    rig->Run(2.5f);
    return rig;
}

// A plain jump off the kicker with the stick pushed sideways in the air.
std::unique_ptr<BikeRig> WhipJump() {
    auto rig = std::make_unique<BikeRig>("jump", -160.0f, KickerToFlat());
    bikerig::RunUpHolding(*rig, 10.5f);
    EXPECT_TRUE(rig->RunUntil([&] { return rig->Status() == 0; }, 3.0f));
    rig->Step(3);
    rig->AirStick(1.0f, 0.0f);
    rig->Step(10);
    rig->AirStick(0.0f, 0.0f);
    rig->Run(2.5f);
    return rig;
}

// Up to 6 m/s on the level, then the ground-trick button: braking for a stoppie, coasting for a
// manual; the lifted wheel comes back down on its own.
std::unique_ptr<BikeRig> GroundTrick(bool braking) {
    auto rig = std::make_unique<BikeRig>();
    rig->Run(0.5f);
    rig->Pedal(1.0f);
    EXPECT_TRUE(rig->RunUntil([&] { return rig->ForwardSpeed() >= 6.0f; }, 30.0f));
    rig->Pedal(braking ? -1.0f : 0.0f);
    rig->Step(braking ? 5 : 1);
    rig->GroundTrickButton(true);
    rig->Step(2);
    rig->GroundTrickButton(false);
    rig->Run(4.0f);
    return rig;
}

// Facing up a 15-degree slope the bike rolls backwards; a hop lands it still rolling backwards.
std::unique_ptr<BikeRig> FakieHop() {
    App::RidingSessionOptions o = BikeRig::Options("slope:15");
    const Content::TestGroundSettings g;
    const engine::Quat tilt = engine::Euler(15.0f, 0.0f, 0.0f);
    Content::SpawnPose spawn;
    spawn.position = tilt * engine::Vec3(0.0f, 0.0f, -0.5f * g.slopeLength + g.slopeSpawnFromTop);
    spawn.groundNormal = tilt * engine::kUp;
    spawn.yawDegrees = 180.0f;
    o.spawn = spawn;
    auto rig = std::make_unique<BikeRig>(o);
    rig->Run(3.0f);
    EXPECT_LT(rig->ForwardSpeed(), -0.5f) << "rolling backwards";
    rig->JumpButton(true);
    rig->Step(3);
    rig->JumpButton(false);
    rig->Step(3);
    rig->JumpButton(true);
    rig->Step(45);
    rig->JumpButton(false);
    rig->Run(2.0f);
    return rig;
}

struct TrickRide {
    const char* name;
    std::function<std::unique_ptr<BikeRig>()> ride;
    const char* feed;  // the feed's entries, " | " between landings; '#' stands for any digit
};

bool Matches(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == '#' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
    }
    return true;
}

TEST(TrickFeedRides, EachTrickLandedIsNamedInTheFeed) {
    const std::vector<TrickRide> rides = {
        {"Backflip", [] { return Jump(0.0f, -0.5f); }, "Backflip"},
        {"Frontflip", [] { return Jump(0.0f, 1.0f); }, "Frontflip"},
        {"360", [] { return Jump(1.0f, 0.0f); }, "360"},
        {"Backflip and 360 together", [] { return Jump(0.3f, -0.3f); }, "Backflip + 360"},
        {"Whip", WhipJump, "Whip"},
        {"Manual", [] { return GroundTrick(false); }, "Manual #.# s"},
        {"Stoppie", [] { return GroundTrick(true); }, "Stoppie"},
        {"Fakie", FakieHop, "Fakie"},
    };
    for (const TrickRide& r : rides) {
        auto rig = r.ride();
        EXPECT_EQ(rig->session->Crash().CrashCount(), 0) << r.name;
        EXPECT_TRUE(Matches(Feed(*rig), r.feed)) << r.name << ": the feed says '" << Feed(*rig) << "'";
    }
}

// A full back flip comes down too hard: the landing bottoms out and the rider comes off. The flip
// was flown, and the feed names nothing for that jump.
TEST(TrickFeedRides, ACrashAfterABackflipNamesNothingForThatJump) {
    auto rig = std::make_unique<BikeRig>("jump", -160.0f, KickerToFlat());
    PreloadedTakeOff(*rig, 0.0f, -1.0f);
    EXPECT_TRUE(rig->bike->tricksManager->IsBackflip());
    rig->Run(2.5f);
    EXPECT_EQ(rig->session->Crash().CrashCount(), 1);
    EXPECT_EQ(rig->session->Crash().LastCause(), Scripts::Crash::CrashManager::Cause::WheelLoad);
    EXPECT_EQ(Feed(*rig), "");
    EXPECT_EQ(rig->session->Tricks().LandedCount(), 0);
}

}  // namespace
