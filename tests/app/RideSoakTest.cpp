#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <string>

#include "SimOptionsFor.h"
#include "app/session/RidingSession.h"
#include "app/sim/Monkey.h"
#include "app/sim/Simulator.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/Bike.h"

namespace {

namespace fs = std::filesystem;

// Steps the whole ride; after each step the bike's centre of mass must have ground under it and
// be above that ground (nothing of the bike has gone through it).
struct Ride {
    double lowestClearance = 1e9;  // centre of mass above the ground straight below it (m)
    int outOfWorld = 0;
    int fallThroughs = 0;
    bool finite = true;
    engine::Vec3 final{0.0f};
    float furthestZ = -1e9f;
};

Ride RideThrough(const App::SimOptions& o) {
    engine::Log::Instance().SetEcho(false);
    App::Simulator sim(o);
    const long steps = std::lround(o.seconds / 0.02);
    const engine::LayerMask ground = engine::LayerMask::GetMask({"Ground"});
    Ride r;
    for (long i = 0; i < steps; ++i) {
        const App::TelemetrySample& s = sim.Step();
        if (App::FirstNonFinite(s)) {
            r.finite = false;
            break;
        }
        const engine::Vec3 centre = sim.Session().GetBike().Main->WorldCenterOfMass();
        r.furthestZ = std::max(r.furthestZ, centre.z);
        engine::RaycastHit hit;
        if (sim.Session().Physics().Raycast(centre + engine::Vec3(0.0f, 50.0f, 0.0f), -engine::kUp, hit, 1e4f, ground)) {
            r.lowestClearance = std::min(r.lowestClearance, static_cast<double>(centre.y - hit.point.y));
        }
    }
    r.outOfWorld = sim.Summary().outOfWorld;
    r.fallThroughs = sim.Summary().fallThroughs;
    r.final = sim.Session().GetBike().Main->Position();
    return r;
}

// Tips over at walking pace with the pedal, the air-control stick and the brake held: the bike ends
// on its side, not through the ground.
TEST(RideSoak, TheFiveEventRideEndsOnTheGround) {
    const fs::path ride = fs::temp_directory_path() / ("loamline-five-" + std::to_string(::getpid()) + ".json");
    std::ofstream(ride) << R"({"events": [{"t": 0.245, "control": "<Keyboard>/rightArrow", "value": 1},
                                         {"t": 2.615, "control": "<Keyboard>/upArrow", "value": 1},
                                         {"t": 2.935, "control": "<Keyboard>/w", "value": 1},
                                         {"t": 3.859, "control": "<Keyboard>/downArrow", "value": 1},
                                         {"t": 4.072, "control": "<Keyboard>/upArrow", "value": 0}]})";
    for (const char* scene : {"jump", "flat"}) {
        App::SimOptions o = SimOptionsFor(scene, 12.0);
        o.inputFile = ride.string();
        const Ride r = RideThrough(o);
        EXPECT_TRUE(r.finite) << scene;
        EXPECT_EQ(r.outOfWorld, 0) << scene;
        EXPECT_GT(r.lowestClearance, 0.1) << scene << ": the centre of mass stays above the ground";
        EXPECT_GT(r.final.y, -0.1f) << scene;
        EXPECT_LT(r.final.y, 0.5f) << scene << ": lying on or standing over the flat";
    }
    fs::remove(ride);
}

// A few seeds of random riding on the kicker and in the park.
TEST(RideSoak, MonkeyRidesStayFiniteAboveTheGroundAndInsideTheWorld) {
    for (const char* scene : {"jump", "Park"}) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            App::SimOptions o = SimOptionsFor(scene, 20.0);
            o.monkeySeed = seed;
            const Ride r = RideThrough(o);
            EXPECT_TRUE(r.finite) << scene << " seed " << seed;
            EXPECT_EQ(r.outOfWorld, 0) << scene << " seed " << seed;
            EXPECT_GT(r.lowestClearance, 0.1) << scene << " seed " << seed;
        }
    }
}

TEST(RideSoak, AMonkeyRideIsTheSameForTheSameSeedAndWorksEveryKey) {
    const engine::InputRecording a = App::MonkeyRide(7, 60.0), b = App::MonkeyRide(7, 60.0);
    EXPECT_EQ(a.ToJson(), b.ToJson());
    EXPECT_NE(a.ToJson(), App::MonkeyRide(8, 60.0).ToJson());
    std::set<std::string> keys;
    double last = 0.0;
    for (const auto& e : a.events) {
        keys.insert(e.control);
        EXPECT_GE(e.t, last);
        EXPECT_LT(e.t, 60.0);
        last = e.t;
    }
    EXPECT_EQ(keys.size(), 10u);
}

// Pedalling flat out straight at the world's edge: the fence stops the bike, nothing leaves.
TEST(RideSoak, TheWorldsEdgeStopsARider) {
    App::SimOptions o = SimOptionsFor("flat", 60.0);
    o.spawn = Content::SpawnPose{};
    o.spawn->position = engine::Vec3(0.0f, 0.0f, 520.0f);
    const fs::path ride = fs::temp_directory_path() / ("loamline-edge-" + std::to_string(::getpid()) + ".json");
    std::ofstream(ride) << R"({"events": [{"t": 0.5, "control": "<Keyboard>/upArrow", "value": 1}]})";
    o.inputFile = ride.string();
    const Ride r = RideThrough(o);
    fs::remove(ride);
    EXPECT_TRUE(r.finite);
    EXPECT_EQ(r.outOfWorld, 0);
    // Riding into the wall at the edge throws the rider off; the bike comes back under the body
    // (and may set off again wherever the body faced).
    EXPECT_LT(r.furthestZ, 600.0f) << "inside the 1200 m square";
    EXPECT_GT(r.furthestZ, 560.0f) << "rode up to the edge";
}

}  // namespace
