#include "game/vehicle/ComManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BikeRig.h"
#include "game/utilities/Utils.h"
#include "game/vehicle/TricksManager.h"

namespace {

using bikerig::BikeRig;
using engine::Vec3;
using Scripts::Vehicle::TrickType;

// A settled bike with its centre of mass put straight over the middle of the two contacts, so the
// apparent gravity of a bike at rest meets the ground exactly there.
struct Balance : ::testing::Test {
    BikeRig rig;
    Scripts::Vehicle::ComManager* com = nullptr;
    float height = 0.0f;  // of the centre of mass over the ground (m)

    void SetUp() override {
        rig.Run(1.0f);
        com = rig.com;
        const engine::Transform& t = rig.root->transform;
        const Vec3 middle = 0.5f * (rig.bike->FrontWheel->ContactPoint() + rig.bike->RearWheel->ContactPoint());
        Vec3 local = rig.body->CenterOfMass();
        local.z = t.InverseTransformPoint(middle).z;
        rig.body->SetCenterOfMass(local);
        height = rig.body->WorldCenterOfMass().y - middle.y;
    }
    Vec3 Local() const { return rig.body->CenterOfMass(); }
    // An acceleration of the body along its forward axis, m/s² (as the manager measures it:
    // braking points forward).
    Vec3 Along(float a) const { return rig.root->transform.Forward() * a; }
};

TEST_F(Balance, TheTargetOnTheGroundFollowsTheApparentGravity) {
    const float g = 9.81f, soft = com->ZSoftZone;
    const Scripts::Utilities::Limit limit = com->LongitudinalLimit;
    struct Case {
        const char* name;
        float a;          // along the bike's forward, m/s²
        float shift;  // expected change of the target's z from the current centre (m); at a limit, the z itself
    };
    // The apparent gravity meets the ground h·a/g ahead; that error is applied in full from the
    // soft zone on and scaled by |e| / soft below it, and the target moves against it.
    const Case cases[] = {
        {"standing still", 0.0f, 0.0f},
        {"braking a little (half the soft zone)", g * 0.5f * soft / height, -0.25f * soft},
        {"braking (twice the soft zone)", g * 2.0f * soft / height, -2.0f * soft},
        {"pedalling hard (twice the soft zone)", -g * 2.0f * soft / height, 2.0f * soft},
        {"braking hard: held at the rear limit", 6.0f, limit.min},
        {"accelerating hard: held at the front limit", -6.0f, limit.max},
    };
    for (const Case& c : cases) {
        const Vec3 before = Local();
        const Vec3 target = com->BalanceTarget(Along(c.a));
        EXPECT_NEAR(target.x, before.x, 1e-4f) << c.name;
        EXPECT_NEAR(target.y, before.y, 1e-3f) << c.name;
        if (std::string(c.name).find("limit") != std::string::npos) {
            EXPECT_FLOAT_EQ(target.z, c.shift) << c.name;
        } else {
            EXPECT_NEAR(target.z - before.z, c.shift, 2e-3f) << c.name;
            EXPECT_NEAR(com->Error(), std::fabs(c.shift), 2e-3f) << c.name;
        }
    }
}

TEST_F(Balance, TricksAndTheAirSetTheTargetOutright) {
    const Vec3 rest = com->ComPosition;
    const Scripts::Utilities::Limit limit = com->LongitudinalLimit;
    auto& type = rig.bike->tricksManager->Type;
    type = TrickType::MANUAL;
    EXPECT_EQ(com->BalanceTarget(Along(3.0f)), rest + Vec3(0.0f, 0.0f, limit.min)) << "manual: all the way back";
    type = TrickType::STOPPIE;
    EXPECT_EQ(com->BalanceTarget(Along(-3.0f)), rest + Vec3(0.0f, 0.0f, limit.max)) << "stoppie: all the way forward";
    type = TrickType::NONE;
    rig.body->MovePosition(rig.body->Position() + Vec3(0.0f, 3.0f, 0.0f));
    rig.Step(3);  // the move lands in the next step, the wheels' casts see it in the one after
    ASSERT_EQ(rig.Status(), 0);
    EXPECT_EQ(com->BalanceTarget(Along(3.0f)), rest) << "in the air: the rider's rest position";
}

// The pitch stick moves the weight directly on the ground, at no more than MaxVelocity; a crouch
// (the jump held) or the air hands it back to the balance target.
TEST(ComManagerDrive, ThePitchStickMovesTheWeightWithinItsSpeedLimit) {
    struct Case {
        const char* name;
        float stick;
        bool crouch;
        bool airborne;
        bool direct;  // the stick decides the target
    };
    const Case cases[] = {
        {"stick forward", 1.0f, false, false, true},
        {"stick back", -1.0f, false, false, true},
        {"stick forward while crouched", 1.0f, true, false, false},
        {"stick forward in the air", 1.0f, false, true, false},
    };
    for (const Case& c : cases) {
        BikeRig rig;
        rig.Run(1.0f);
        auto* com = rig.com;
        if (c.crouch) {
            // Tap, then press again and hold: the jump's started phase.
            rig.JumpButton(true);
            rig.Step(3);
            rig.JumpButton(false);
            rig.Step(3);
            rig.JumpButton(true);
            rig.Step(2);
        }
        if (c.airborne) rig.body->MovePosition(rig.body->Position() + Vec3(0.0f, 20.0f, 0.0f));
        rig.AirStick(0.0f, c.stick);
        const float maxStep = com->MaxVelocity * BikeRig::kStep;
        float largest = 0.0f;
        for (int i = 0; i < 60; ++i) {
            const Vec3 before = rig.body->CenterOfMass();
            rig.Step();
            largest = std::max(largest, engine::Distance(before, rig.body->CenterOfMass()));
        }
        EXPECT_LE(largest, maxStep * 1.001f) << c.name << ": never faster than MaxVelocity";
        const float z = rig.body->CenterOfMass().z - com->ComPosition.z;
        const float stickTarget = c.stick > 0.0f ? com->LongitudinalLimit.max : com->LongitudinalLimit.min;
        if (c.direct) {
            EXPECT_NEAR(z, stickTarget, 0.01f) << c.name;
        } else {
            EXPECT_GT(std::fabs(z - stickTarget), 0.02f) << c.name << ": the stick has no say";
        }
        EXPECT_NEAR(com->ComNormalizedPosition.z,
                    Scripts::Utilities::Utils::InverseLerpAsymmetric(com->LongitudinalLimit.min,
                                                                    com->LongitudinalLimit.max,
                                                                    rig.body->CenterOfMass().z),
                    1e-6f)
            << c.name;
    }
}

}  // namespace
