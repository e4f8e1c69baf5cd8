/*
 * Rides a simulated bike on test ground and follows its speed, attitude and wheel contact. The
 * standing test asserts that the bike comes to rest and stays there, while the three explore tests
 * only print traces for a person to read, so they pass whatever the numbers say. Each scenario
 * builds its own rig, so nothing carries over between them. An input set with Pedal or Steer is
 * followed by Run or Step calls that move the simulation on.
 */
#include <gtest/gtest.h>

#include "BikeRig.h"

namespace {

using bikerig::BikeRig;

// One second is run first so that the bike's settling is not counted as drift. The next 100 steps,
// two seconds at 0.02 s each, must all report status 3, and the first that does not ends the test.
TEST(BikeScenario, StandingStillStaysStill) {
    BikeRig rig;
    rig.Run(1.0f);
    const engine::Vec3 settled = rig.body->Position();
    for (int i = 0; i < 100; ++i) {
        rig.Step();
        ASSERT_EQ(rig.Status(), 3) << "step " << i;
    }
    const engine::Vec3 moved = rig.body->Position() - settled;
    // The height difference is replaced by 0, so only sliding along the ground counts against the
    // 0.01 limit.
    EXPECT_LT(engine::Magnitude(engine::Vec3(moved.x, 0, moved.z)), 0.01f);
    EXPECT_LT(rig.Speed(), 0.02f);
    EXPECT_GT(rig.Up().y, 0.995f);
    std::printf("height %.3f pos %.3f %.3f %.3f\n", rig.bike->HeightFromGround(), rig.body->Position().x,
                rig.body->Position().y, rig.body->Position().z);
}

}  // namespace

namespace {
TEST(BikeExplore, Pedal) {
    BikeRig rig;
    rig.Run(0.5f);
    rig.Pedal(1.0f);
    for (int s = 0; s < 30; ++s) {
        rig.Run(1.0f);
        std::printf("t=%d v=%.2f gear=%d crank=%.1f rpmR=%.0f roll=%.2f up=%.3f x=%.2f status=%d load %.0f/%.0f slip %.2f\n", s + 1,
                    rig.ForwardSpeed(), rig.bike->CurrentGear, rig.bike->FixedGearCrankRpm(), rig.bike->RearWheel->Rpm(),
                    rig.Roll(), rig.Up().y, rig.body->Position().x, rig.Status(), rig.bike->FrontWheel->Load(),
                    rig.bike->RearWheel->Load(), rig.bike->RearWheel->LongitudinalSlip());
    }
}
}  // namespace

namespace {
TEST(BikeExplore, BrakeAndSteer) {
    {
        BikeRig rig;
        rig.Run(0.5f);
        rig.Pedal(1.0f);
        // Nothing asserts that 8 was reached, so the v in the first trace lines is what tells how
        // fast the braking began.
        rig.RunUntil([&] { return rig.ForwardSpeed() > 8.0f; }, 20.0f);
        rig.Pedal(-1.0f);
        const engine::Vec3 start = rig.body->Position();
        for (int s = 0; s < 60; ++s) {
            // Five steps of 0.02 s make the 0.1 s that each line advances: s = 9 prints t=1.0. The
            // step count and the factor in the printf have to change together.
            rig.Step(5);
            std::printf("brake t=%.1f v=%.2f d=%.2f pitchM=%.1f pitchS=%.1f status=%d fb=%.0f rb=%.0f load %.0f/%.0f comz %.2f\n", (s + 1) * 0.1,
                        rig.ForwardSpeed(), engine::Distance(start, rig.body->Position()), rig.bike->PitchAngleManual(),
                        rig.bike->PitchAngleStoppie(), rig.Status(), rig.bike->FrontBrakeInput(), rig.bike->RearBrakeInput(),
                        rig.bike->FrontWheel->Load(), rig.bike->RearWheel->Load(), rig.body->CenterOfMass().z);
            // Leaving once the bike has all but stopped makes d on the last line the stopping
            // distance.
            if (rig.Speed() < 0.05f) break;
        }
    }
    {
        BikeRig rig;
        rig.Run(0.5f);
        rig.Pedal(1.0f);
        rig.RunUntil([&] { return rig.ForwardSpeed() > 6.0f; }, 20.0f);
        rig.Pedal(0.3f);
        rig.Steer(0.5f);
        for (int s = 0; s < 40; ++s) {
            // Ten steps per line here, hence the factor 0.2 in the time: 40 lines cover 8 s.
            rig.Step(10);
            std::printf("steer t=%.1f v=%.2f roll=%.1f lean=%.1f steer=%.1f yawrate=%.2f up=%.3f pos %.1f %.1f status=%d\n", (s + 1) * 0.2,
                        rig.Speed(), rig.Roll(), rig.bike->LeanAngle(), rig.bike->SteerAngle, rig.body->AngularVelocity().y,
                        rig.Up().y, rig.body->Position().x, rig.body->Position().z, rig.Status());
        }
    }
}
}  // namespace

namespace {
TEST(BikeExplore, SlopeAndJump) {
    {
        BikeRig rig("slope:6");
        rig.Step(1);
        // Taken after one step, so "along" is the movement in z since then and not the spawn
        // position.
        const float z0 = rig.body->Position().z;
        for (int s = 0; s < 20; ++s) {
            rig.Step(5);
            std::printf("slope t=%.1f v=%.3f along=%.3f status=%d load %.0f/%.0f\n", (s + 1) * 0.1, rig.Speed(),
                        rig.body->Position().z - z0, rig.Status(), rig.bike->FrontWheel->Load(), rig.bike->RearWheel->Load());
        }
    }
    {
        Content::TestGroundSettings g;
        g.landing.gap = 30.0f;
        BikeRig rig("jump", -160.0f, g);
        rig.Run(0.5f);
        rig.Pedal(1.0f);
        bool air = false;
        float predicted = 0, takeoffT = 0, t = 0;
        for (int s = 0; s < 3000; ++s) {
            if (s % 50 == 0) std::printf("run t=%.2f v=%.2f y=%.2f z=%.2f status=%d\n", t, rig.Speed(), rig.body->Position().y, rig.body->Position().z, rig.Status());
            // Pedalling stops once the bike is past z = 30; the input is set anew before each
            // step.
            rig.Pedal(rig.body->Position().z > 30.0f ? 0.0f : 1.0f);
            rig.Step();
            t += 0.02f;
            // Status 0 is taken as airborne. The flag stays set after the first such step, so the
            // prediction and the takeoff time are recorded once.
            if (!air && rig.Status() == 0) {
                air = true;
                predicted = rig.bike->AirTimeAtTakeoff();
                takeoffT = t;
                std::printf("takeoff t=%.2f v=%.2f predicted %.3f pos %.2f %.2f\n", t, rig.Speed(), predicted, rig.body->Position().y, rig.body->Position().z);
            }
            if (air) std::printf("  air t=%.2f status=%d pitch=%.1f roll=%.1f y=%.2f z=%.2f landT=%.3f\n", t, rig.Status(), rig.Pitch(), rig.Roll(), rig.body->Position().y, rig.body->Position().z, rig.bike->landing->time());
            // The first non-zero status after takeoff ends the flight. Leaving the ground at t =
            // 8.00 and touching at t = 9.00 prints 1.000 beside the predicted air time.
            if (air && rig.Status() != 0) {
                std::printf("landed after %.3f (predicted %.3f) pitch=%.1f roll=%.1f\n", t - takeoffT, predicted, rig.Pitch(), rig.Roll());
                rig.Run(1.0f);
                std::printf("after 1s: up=%.3f v=%.2f status %d\n", rig.Up().y, rig.Speed(), rig.Status());
                break;
            }
        }
    }
}
}  // namespace
