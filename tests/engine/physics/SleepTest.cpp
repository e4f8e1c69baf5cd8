// Bodies allowed to sleep: when they fall asleep, what the step then leaves of them, and what
// wakes them.

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

constexpr RigidBody::Sleep kSleep{0.1f, 0.2f, 0.3f};  // m/s, rad/s, s

// A crate dropped onto a floor from 5 cm, allowed to sleep.
struct Floor {
    PhysicsScene s;
    RigidBody& crate;
    Floor() : crate(Build(s)) {}
    static RigidBody& Build(PhysicsScene& s) {
        s.StaticBox(Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 20.0f), "Floor");
        RigidBody& crate = s.DynamicBox(Vec3(0.0f, 0.25f, 0.0f), Vec3(0.6f, 0.4f, 0.8f), 5.0f);
        crate.SetSleep(kSleep);
        return crate;
    }
    // Steps until the crate sleeps; the steps taken, or -1 after `limit`.
    int StepsToSleep(int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            s.Step();
            if (crate.IsSleeping()) return i;
        }
        return -1;
    }
};

TEST(Sleep, ACrateAtRestFallsAsleepAfterItsTimeAndStaysPut) {
    Floor f;
    const int steps = f.StepsToSleep();
    ASSERT_GT(steps, 0);
    // Still for the set time first (0.3 s is 15 steps), after landing.
    EXPECT_GT(steps, 15);
    EXPECT_LT(steps, 60);
    EXPECT_EQ(f.crate.Velocity(), Vec3(0.0f));
    EXPECT_EQ(f.crate.AngularVelocity(), Vec3(0.0f));
    const Vec3 at = f.crate.GetTransform().Position();
    const Quat turned = f.crate.GetTransform().Rotation();
    f.s.Step(100);
    EXPECT_TRUE(f.crate.IsSleeping());
    EXPECT_EQ(f.crate.GetTransform().Position(), at) << "gravity no longer acts";
    EXPECT_EQ(f.crate.GetTransform().Rotation(), turned);
}

TEST(Sleep, BodiesNotAllowedToSleepNeverDoAndKeepANeighbourAwake) {
    Floor f;
    // A crate that may not sleep, resting on the one that may.
    RigidBody& top = f.s.DynamicBox(Vec3(0.0f, 0.65f, 0.0f), Vec3(0.4f, 0.4f, 0.4f), 2.0f, "Top");
    f.s.Step(200);
    EXPECT_FALSE(top.IsSleeping());
    EXPECT_FALSE(f.crate.IsSleeping()) << "it sleeps only with every body near it";
    // Taken away, the lower crate falls asleep.
    top.SetEnabled(false);
    EXPECT_GT(f.StepsToSleep(), 0);
}

struct Waking {
    const char* name;
    std::function<void(Floor&)> wake;
    float rise;  // how far the crate's centre is at least from where it slept after a second (m)
};

class SleepWakes : public ::testing::TestWithParam<Waking> {};

TEST_P(SleepWakes, AndTheCrateMovesAgain) {
    Floor f;
    ASSERT_GT(f.StepsToSleep(), 0);
    const Vec3 slept = f.crate.GetTransform().Position();
    GetParam().wake(f);
    f.s.Step();
    EXPECT_FALSE(f.crate.IsSleeping());
    f.s.Step(49);
    EXPECT_GT(Distance(f.crate.GetTransform().Position(), slept), GetParam().rise);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SleepWakes,
    ::testing::Values(
        Waking{"AVelocity", [](Floor& f) { f.crate.SetVelocity(Vec3(1.0f, 0.0f, 0.0f)); }, 0.05f},
        Waking{"AForce", [](Floor& f) { f.crate.AddForce(Vec3(0.0f, 0.0f, 200.0f), ForceMode::Impulse); }, 0.05f},
        // Put 20 cm up, it falls back to the floor: it ends where it slept.
        Waking{"APose",
               [](Floor& f) { f.crate.GetTransform().SetPosition(f.crate.GetTransform().Position() + Vec3(0.0f, 0.2f, 0.0f)); },
               -1.0f},
        // A heavy ball let go just above one edge: near enough to wake it at once, and it tips it.
        Waking{"ABodyDroppedOnIt",
               [](Floor& f) { f.s.DynamicSphere(f.crate.Position() + Vec3(0.28f, 0.37f, 0.0f), 0.15f, 40.0f); }, 0.005f},
        Waking{"TurningKinematicAndBack",
               [](Floor& f) {
                   f.crate.SetKinematic(true);
                   f.crate.SetKinematic(false);
                   f.crate.GetTransform().SetPosition(f.crate.GetTransform().Position() + Vec3(0.0f, 0.2f, 0.0f));
               },
               -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sleep, AWokenCrateFallsBackToTheFloor) {
    Floor f;
    ASSERT_GT(f.StepsToSleep(), 0);
    const float slept = f.crate.Position().y;
    f.crate.GetTransform().SetPosition(f.crate.GetTransform().Position() + Vec3(0.0f, 0.2f, 0.0f));
    f.s.Step(60);
    EXPECT_NEAR(f.crate.Position().y, slept, 0.01f) << "not left hanging where it was put";
}

}  // namespace
