#include "engine/vehicle/SimWheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/ContactBody.h"
#include "tests/engine/vehicle/WheelRig.h"

using namespace engine;
using wheelrig::RigOptions;
using wheelrig::WheelRig;

namespace {

constexpr float kG = 9.81f;

}  // namespace

TEST(SimWheel, StandsStillOnFlatGround) {
    WheelRig rig;
    rig.Run(3.0f);  // settle the spring after the start
    const Vec3 start = rig.Position();
    float fastest = 0.0f;
    for (int i = 0; i < 500; ++i) {
        rig.Run(WheelRig::kStep);
        fastest = std::max(fastest, Magnitude(rig.Velocity()));
    }
    EXPECT_LT(Distance(rig.Position(), start), 0.001f) << "drift over 10 s";
    EXPECT_LT(fastest, 0.001f) << "no jitter at rest";
}

TEST(SimWheel, AtRestEachWheelCarriesHalfTheWeightOnTheStaticSag) {
    WheelRig rig;
    rig.Run(3.0f);
    const float weight = rig.options.bodyMass * kG;
    const float omega = 2.0f * kPi * rig.options.wheel.springHz;
    for (SimWheel* wheel : {rig.front, rig.rear}) {
        EXPECT_TRUE(wheel->IsGrounded());
        EXPECT_FALSE(wheel->IsBottomedOut());
        EXPECT_NEAR(wheel->Load(), 0.5f * weight, 0.01f * weight);
        EXPECT_NEAR(wheel->SpringForce(), wheel->Load(), 0.01f * weight);
        EXPECT_NEAR(wheel->DamperForce(), 0.0f, 0.01f * weight);
        EXPECT_NEAR(wheel->SpringCompression(), kG / (omega * omega), 0.002f);
        // The tyre's bottom touches the ground, straight below the wheel centre.
        EXPECT_NEAR(wheel->WheelCenter().y - wheel->Radius(), 0.0f, 0.002f);
        EXPECT_NEAR(wheel->ContactPoint().y, 0.0f, 1e-4f);
        EXPECT_NEAR(Dot(wheel->ContactNormal(), kUp), 1.0f, 1e-5f);
        EXPECT_EQ(wheel->ContactCollider(), rig.ground->GetComponent<Collider>());
        EXPECT_NEAR(Dot(wheel->AxleDirection(), kRight), 1.0f, 1e-6f);
        EXPECT_NEAR(wheel->Rpm(), 0.0f, 0.01f);
        EXPECT_EQ(wheel->LateralSlip(), 0.0f);
        EXPECT_EQ(wheel->LongitudinalSlip(), 0.0f);
    }
}

// Rolling without slip, the body's potential energy also spins the wheels up:
// m g sinθ = (m + ΣI/r²) a. The heavy-wheel case makes the wheels' share large enough to see.
TEST(SimWheel, RollsDownASlopeAtTheRollingWithoutSlipAcceleration) {
    struct Case {
        float mass, inertia, slope;
    };
    for (Case c : {Case{80.0f, 0.0f, 10.0f}, Case{20.0f, 1.296f, 10.0f}, Case{80.0f, 0.0f, 5.0f}}) {
        RigOptions options;
        options.bodyMass = c.mass;
        options.slopeDegrees = c.slope;
        options.wheel.inertia = c.inertia;
        WheelRig rig(options);
        rig.front->SetBrakeTorque(1e6f);
        rig.rear->SetBrakeTorque(1e6f);
        rig.Run(2.0f);
        rig.front->SetBrakeTorque(0.0f);
        rig.rear->SetBrakeTorque(0.0f);
        const float seconds = 3.0f;
        const float v0 = Dot(rig.Velocity(), rig.DownSlope());
        rig.Run(seconds);
        const float v1 = Dot(rig.Velocity(), rig.DownSlope());

        const float r = options.wheel.radius;
        const float inertia = options.wheel.SpinInertia();
        const float expected = kG * std::sin(c.slope * kDeg2Rad) * c.mass / (c.mass + 2.0f * inertia / (r * r));
        EXPECT_NEAR((v1 - v0) / seconds, expected, 0.05f * expected) << c.mass << " kg, I " << inertia;
        // And the wheels roll with the body.
        EXPECT_NEAR(rig.front->SpinVelocity() * r, v1, 0.02f * v1);
        EXPECT_NEAR(rig.rear->SpinVelocity() * r, v1, 0.02f * v1);
    }
}

TEST(SimWheel, BrakedBodyStopsOnASlopeAndDoesNotCreep) {
    RigOptions options;
    options.slopeDegrees = 15.0f;
    WheelRig rig(options);
    rig.Run(1.5f);  // rolls away
    ASSERT_GT(Dot(rig.Velocity(), rig.DownSlope()), 1.0f);
    rig.front->SetBrakeTorque(400.0f);
    rig.rear->SetBrakeTorque(400.0f);
    rig.Run(3.0f);
    EXPECT_LT(Magnitude(rig.Velocity()), 1e-3f);
    const Vec3 stopped = rig.Position();
    rig.Run(10.0f);
    EXPECT_LT(Distance(rig.Position(), stopped), 0.001f) << "creep over 10 s";
    EXPECT_EQ(rig.front->Rpm(), 0.0f);
    EXPECT_EQ(rig.rear->Rpm(), 0.0f);
}

// Along the fall line the brakes hold; across it only the tyres' side grip does, and one tyre's
// push turns the body under the other, which is where a tyre model creeps if it is going to.
TEST(SimWheel, ParkedWithBrakesOnFifteenDegreesStaysPut) {
    struct Case {
        float along, across;
    };
    for (Case c : {Case{15.0f, 0.0f}, Case{0.0f, 15.0f}, Case{10.0f, 10.0f}}) {
        RigOptions options;
        options.slopeDegrees = c.along;
        options.crossSlopeDegrees = c.across;
        WheelRig rig(options);
        rig.front->SetBrakeTorque(200.0f);
        rig.rear->SetBrakeTorque(200.0f);
        rig.Run(2.0f);
        const Vec3 start = rig.Position();
        rig.Run(10.0f);
        EXPECT_LT(Distance(rig.Position(), start), 0.001f) << c.along << " along, " << c.across << " across";
    }
}

TEST(SimWheel, SelfSimulationOffPushesNothing) {
    WheelRig rig;
    rig.Run(1.0f);
    rig.front->SetSpringCompression(0.05f);
    rig.rear->SetSpringCompression(0.05f);
    const float rpm = rig.front->Rpm();
    rig.front->SetSelfSimulation(false);
    rig.rear->SetSelfSimulation(false);
    rig.front->SetMotorTorque(100.0f);
    const Vec3 v0 = rig.Velocity();
    rig.Run(0.2f);
    // Free fall from rest: nothing holds the body up any more.
    EXPECT_NEAR(rig.Velocity().y - v0.y, -kG * 0.2f, 0.02f);
    EXPECT_EQ(rig.front->SpringCompression(), 0.05f) << "values stay as written";
    EXPECT_EQ(rig.front->Rpm(), rpm) << "the motor does not spin a wheel that is not simulated";
}

TEST(SimWheel, InTheAirOnlyTheWheelSpins) {
    RigOptions options;
    options.dropHeight = 5.0f;
    WheelRig rig(options);
    rig.front->SetMotorTorque(13.0f);
    rig.Run(0.2f);
    const float inertia = options.wheel.SpinInertia();
    EXPECT_FALSE(rig.front->IsGrounded());
    EXPECT_EQ(rig.front->Load(), 0.0f);
    EXPECT_EQ(rig.front->SpringCompression(), 0.0f);
    EXPECT_NEAR(rig.front->SpinVelocity(), 13.0f * 0.2f / inertia, 1e-3f);
    EXPECT_NEAR(rig.Velocity().y, -kG * 0.2f, 0.01f) << "the airborne wheel pushes nothing";
    // The wheel centre hangs at full droop.
    const Transform& t = rig.front->GetTransform();
    EXPECT_NEAR(Distance(rig.front->WheelCenter(), t.Position() - t.Up() * options.wheel.springMaxLength), 0.0f, 1e-5f);
    // The brake stops it and does not turn it backwards.
    rig.front->SetMotorTorque(0.0f);
    rig.front->SetBrakeTorque(50.0f);
    rig.Run(0.2f);
    EXPECT_EQ(rig.front->SpinVelocity(), 0.0f);
}

// A torque on the rear wheel drives the body (and both wheels' spin): a = T r / (m r² + ΣI).
TEST(SimWheel, MotorTorqueDrivesTheBodyForward) {
    WheelRig rig;
    rig.Run(1.0f);
    const float torque = 40.0f;
    rig.rear->SetMotorTorque(torque);
    const float seconds = 2.0f;
    rig.Run(seconds);
    const float r = rig.options.wheel.radius;
    const float inertia = rig.options.wheel.SpinInertia();
    const float expected = torque * r / (rig.options.bodyMass * r * r + 2.0f * inertia);
    EXPECT_NEAR(rig.Velocity().z / seconds, expected, 0.05f * expected);
    EXPECT_LT(std::fabs(rig.Velocity().x), 1e-3f);
    // The patch speed is read at the start of the last step, one step of acceleration behind.
    EXPECT_NEAR(rig.front->ForwardFrictionSpeed(), rig.Velocity().z - expected * WheelRig::kStep, 2e-3f);
}

TEST(SimWheel, FrictionFactorHookSetsTheGripPerContact) {
    // Far more torque than the tyre can pass: the body gets the grip the factor allows.
    for (float factor : {0.8f, 0.45f}) {
        WheelRig rig;
        rig.Run(1.0f);
        int asked = 0;
        rig.rear->SetFrictionFactorProvider([&](const SimWheelContact& contact) {
            ++asked;
            EXPECT_NE(contact.collider, nullptr);
            return factor;
        });
        rig.rear->SetMotorTorque(2000.0f);
        rig.Run(0.5f);
        EXPECT_GT(asked, 0);
        const float maxForce = factor * rig.rear->Load();
        EXPECT_LE(rig.rear->ForwardFriction().force, maxForce * 1.01f);
        EXPECT_GT(rig.rear->LongitudinalSlip(), 0.0f) << "wheel spin";
        EXPECT_GT(rig.rear->NormalizedLongitudinalSlip(), 0.0f);
        EXPECT_LE(rig.rear->NormalizedLongitudinalSlip(), 1.0f);
    }
}

TEST(SimWheel, TurnsWithItsSceneObject) {
    WheelRig rig;
    rig.Run(1.0f);
    // Steer the front wheel a quarter turn: its axle now points backwards along the body.
    rig.front->Object().transform.SetLocalRotation(Euler(0.0f, 90.0f, 0.0f));
    EXPECT_NEAR(Dot(rig.front->AxleDirection(), Vec3(0.0f, 0.0f, -1.0f)), 1.0f, 1e-3f);
    rig.front->SetMotorTorque(30.0f);
    rig.Run(0.5f);
    // It rolls towards +x, the steered forward. The rig cannot yaw, so the rear tyre holds the body
    // against that push sideways, and nothing drives the body along z.
    EXPECT_GT(rig.front->SpinVelocity(), 0.0f);
    const float push = rig.front->ForwardFriction().force;
    EXPECT_GT(push, 0.0f);
    EXPECT_NEAR(rig.rear->SidewaysFriction().force, -push, 0.02f * push);
    EXPECT_LT(std::fabs(rig.Velocity().z), 1e-3f);
}

TEST(SimWheel, RespawnStateIsReadAndWrittenBack) {
    WheelRig rig;
    rig.Run(1.0f);
    SimWheel& wheel = *rig.front;
    wheel.SetSelfSimulation(false);
    wheel.SetSpringCompression(0.07f);
    wheel.SetSpringForce(412.0f);
    wheel.SetDamperForce(-3.0f);
    wheel.SetSidewaysFriction({12.0f, 0.02f, 0.3f});
    wheel.SetForwardFriction({-40.0f, 0.0f, 5.0f});
    EXPECT_EQ(wheel.SpringCompression(), 0.07f);
    EXPECT_EQ(wheel.SpringForce(), 412.0f);
    EXPECT_EQ(wheel.DamperForce(), -3.0f);
    EXPECT_EQ(wheel.SidewaysFriction().force, 12.0f);
    EXPECT_EQ(wheel.SidewaysFriction().slip, 0.02f);
    EXPECT_EQ(wheel.SidewaysFriction().speed, 0.3f);
    EXPECT_EQ(wheel.ForwardFriction().force, -40.0f);
    EXPECT_EQ(wheel.ForwardFrictionSpeed(), 5.0f);
    // Rolling at 5 m/s without slip: the wheel spins at 5 / r.
    EXPECT_NEAR(wheel.SpinVelocity(), 5.0f / wheel.Radius(), 1e-4f);
    // A bare pose writes zeros: the wheel stops.
    wheel.SetForwardFriction({});
    EXPECT_EQ(wheel.Rpm(), 0.0f);
}

// Rolling over a row of smooth bumps without drive or brakes must not gain energy: the damper and
// the tyre only take it away.
TEST(SimWheel, NoEnergyGainOverBumps) {
    WheelRig rig;
    // 4 cm high, 1.5 m long cosine bumps from z = 3 m to z = 33 m, as a mesh on the ground layer.
    auto mesh = std::make_shared<TriangleMesh>();
    const int rows = 301;
    for (int i = 0; i < rows; ++i) {
        float z = 3.0f + 0.1f * static_cast<float>(i);
        float y = 0.02f * (1.0f - std::cos(2.0f * kPi * (z - 3.0f) / 1.5f)) + 0.001f;
        mesh->vertices.push_back(Vec3(-2.0f, y, z));
        mesh->vertices.push_back(Vec3(2.0f, y, z));
    }
    for (int i = 0; i + 1 < rows; ++i) {
        int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
    }
    mesh->RecalculateNormals();
    SceneObject& bumps = rig.scene->CreateObject("Bumps");
    bumps.SetLayer(PhysicsLayers::kGround);
    bumps.AddComponent<MeshCollider>().SetSharedMesh(mesh);

    rig.Run(1.0f);
    rig.body->SetVelocity(Vec3(0.0f, 0.0f, 6.0f));
    rig.front->SetForwardFriction({0.0f, 0.0f, 6.0f});
    rig.rear->SetForwardFriction({0.0f, 0.0f, 6.0f});
    const float m = rig.options.bodyMass;
    const float inertia = rig.options.wheel.SpinInertia();
    const float k = rig.options.wheel.SpringRate(0.5f * m);
    auto energy = [&] {
        Vec3 v = rig.Velocity();
        float spin = 0.5f * inertia * (rig.front->SpinVelocity() * rig.front->SpinVelocity() +
                                        rig.rear->SpinVelocity() * rig.rear->SpinVelocity());
        float springs = 0.5f * k *
                        (rig.front->SpringCompression() * rig.front->SpringCompression() +
                         rig.rear->SpringCompression() * rig.rear->SpringCompression());
        // Body rotation is left out; it only adds to what the body has, so the bound stays safe.
        return 0.5f * m * Dot(v, v) + m * kG * rig.Position().y + spin + springs;
    };
    const float start = energy();
    float highest = start;
    for (int i = 0; i < 250; ++i) {
        rig.Run(WheelRig::kStep);
        highest = std::max(highest, energy());
    }
    ASSERT_GT(rig.Position().z, 25.0f) << "the body crossed the bumps";
    EXPECT_LT(highest, start + 0.005f * start);
    EXPECT_LT(energy(), start) << "the bumps took energy away";
}

TEST(SimWheel, SameRideTwiceIsBitIdentical) {
    auto ride = [] {
        RigOptions options;
        options.slopeDegrees = 8.0f;
        options.dropHeight = 0.2f;
        WheelRig rig(options);
        rig.Run(1.0f);
        rig.rear->SetMotorTorque(25.0f);
        rig.front->SetBrakeTorque(5.0f);
        rig.Run(2.0f);
        std::vector<float> telemetry;
        for (float value : {rig.Position().x, rig.Position().y, rig.Position().z, rig.Velocity().z,
                            rig.front->Rpm(), rig.rear->Rpm(), rig.front->Load(), rig.rear->SpringCompression()}) {
            telemetry.push_back(value);
        }
        return telemetry;
    };
    EXPECT_EQ(ride(), ride());
}

// The wheel does its impulse arithmetic on its own copy of the body; that copy must move the way
// the physics body does, or the tyre would aim at the wrong velocities.
TEST(SimWheel, ImpulseArithmeticAgreesWithTheRigidBody) {
    RigOptions options;
    options.holdUpright = false;
    options.dropHeight = 5.0f;
    WheelRig rig(options);
    rig.front->SetSelfSimulation(false);
    rig.rear->SetSelfSimulation(false);
    rig.bodyObject->transform.SetRotation(Euler(10.0f, 30.0f, -5.0f));
    rig.Run(0.04f);
    RigidBody& body = *rig.body;
    body.SetVelocity(Vec3(0.5f, -1.0f, 2.0f));
    body.SetAngularVelocity(Vec3(0.3f, -0.4f, 0.2f));

    ContactBody copy;
    copy.inverseMass = 1.0f / body.Mass();
    Mat3 rotation = glm::mat3_cast(body.Rotation());
    Vec3 moments = body.InertiaTensor();
    Mat3 inverse(0.0f);
    for (int i = 0; i < 3; ++i) inverse[i][i] = 1.0f / moments[i];
    copy.inverseInertiaWorld = rotation * inverse * glm::transpose(rotation);
    copy.centerOfMass = body.WorldCenterOfMass();
    copy.velocity = body.Velocity();
    copy.angularVelocity = body.AngularVelocity();

    const Vec3 point = rig.front->GetTransform().Position() + Vec3(0.1f, -0.4f, 0.05f);
    EXPECT_NEAR(Distance(copy.PointVelocity(point), body.GetPointVelocity(point)), 0.0f, 1e-5f);

    const Vec3 impulse(3.0f, 40.0f, -7.0f);
    copy.ApplyImpulse(impulse, point);
    body.AddForceAtPosition(impulse, point, ForceMode::Impulse);
    EXPECT_NEAR(Distance(copy.velocity, body.Velocity()), 0.0f, 1e-5f);
    EXPECT_NEAR(Distance(copy.angularVelocity, body.AngularVelocity()), 0.0f, 1e-4f);
}

TEST(SimWheel, WithoutABodyAboveItTheWheelCannotStart) {
    Runtime runtime(WheelRig::kStep);
    PhysicsWorld::Of(runtime);
    Scene& scene = runtime.Scenes().CreateScene("Loose");
    scene.CreateObject("Frame").CreateChild("LooseWheel").AddComponent<SimWheel>();
    try {
        runtime.Frame(WheelRig::kStep);
        FAIL() << "a wheel needs a body";
    } catch (const MissingComponentError& error) {
        EXPECT_NE(std::string(error.what()).find("LooseWheel"), std::string::npos) << error.what();
    }
}

// A hard landing uses up the travel: the strut bottoms out, the load peaks far above the weight,
// and the solid strut stops the body without the tyre sinking into the ground.
TEST(SimWheel, HardLandingBottomsOutAndStopsOnTheStrut) {
    RigOptions options;
    options.dropHeight = 1.5f;
    WheelRig rig(options);
    bool bottomed = false;
    float peakLoad = 0.0f, lowestTyre = 1.0f;
    for (int i = 0; i < 100; ++i) {
        rig.Run(WheelRig::kStep);
        bottomed = bottomed || rig.front->IsBottomedOut();
        peakLoad = std::max(peakLoad, rig.front->Load());
        // At full compression the wheel centre is at the mount, so this is where the tyre's
        // bottom would be with the strut solid.
        lowestTyre = std::min(lowestTyre, rig.front->GetTransform().Position().y - rig.front->Radius());
    }
    EXPECT_TRUE(bottomed);
    EXPECT_GT(peakLoad, 3.0f * 0.5f * rig.options.bodyMass * kG);
    EXPECT_GT(lowestTyre, -0.005f) << "the tyre sank into the ground";
    rig.Run(3.0f);
    EXPECT_FALSE(rig.front->IsBottomedOut()) << "back on the static sag";
    EXPECT_LT(Magnitude(rig.Velocity()), 1e-3f);
}

// The game holds a respawned bike with the largest finite brake torque until its next step.
TEST(SimWheel, LargestFiniteBrakeTorqueHoldsWithoutOverflow) {
    RigOptions options;
    options.slopeDegrees = 10.0f;
    WheelRig rig(options);
    rig.front->SetBrakeTorque(std::numeric_limits<float>::max());
    rig.rear->SetBrakeTorque(std::numeric_limits<float>::max());
    rig.Run(2.0f);
    const Vec3 start = rig.Position();
    rig.Run(2.0f);
    EXPECT_TRUE(std::isfinite(rig.Position().z));
    EXPECT_LT(Distance(rig.Position(), start), 0.001f);
    EXPECT_EQ(rig.front->Rpm(), 0.0f);
}

namespace {

// Tipped over, a wheel's cast runs along the ground: past 78° between its axis and the ground's
// normal it stands on nothing and leaves the bike's shapes to carry what lies there.
TEST(SimWheel, AWheelLyingOnItsSideStandsOnNothing) {
    WheelRig rig;
    rig.body->SetKinematic(true);
    rig.bodyObject->transform.SetPosition(Vec3(0.0f, 0.05f - rig.options.mountHeight, 0.0f));  // mounts 5 cm up
    struct Case {
        float roll;
        bool grounded;
    };
    for (const Case c : {Case{0.0f, true}, Case{45.0f, true}, Case{75.0f, true}, Case{80.0f, false},
                         Case{-85.0f, false}, Case{120.0f, false}, Case{180.0f, false}}) {
        rig.front->Object().transform.SetLocalRotation(Euler(0.0f, 0.0f, c.roll));
        rig.Run(0.04f);
        EXPECT_EQ(rig.front->IsGrounded(), c.grounded) << c.roll;
        if (!c.grounded) {
            EXPECT_EQ(rig.front->Load(), 0.0f) << c.roll;
        }
    }
}

}  // namespace

namespace {

// Positions of the body over `steps` steps.
std::vector<Vec3> Track(WheelRig& rig, int steps) {
    std::vector<Vec3> track;
    for (int i = 0; i < steps; ++i) {
        rig.Run(WheelRig::kStep);
        track.push_back(rig.Position());
    }
    return track;
}

}  // namespace

// A snapshot of the body and both wheels, written back, replays the same steps: the state structs
// carry everything a step hands on to the next.
TEST(SimWheel, StateReadAndWrittenWholeReplaysTheSameSteps) {
    RigOptions options;
    options.slopeDegrees = 6.0f;
    WheelRig rig(options);
    rig.Run(0.5f);
    rig.rear->SetMotorTorque(30.0f);
    rig.Run(0.2f);  // rolling: nothing asleep, no anchor held
    const RigidBody::State body = rig.body->GetState();
    const SimWheel::State front = rig.front->GetState();
    const SimWheel::State rear = rig.rear->GetState();
    const std::vector<Vec3> first = Track(rig, 50);

    rig.rear->SetMotorTorque(-200.0f);  // anything the snapshot holds is put back
    rig.front->SetSpringCompression(0.0f);
    rig.body->SetState(body);
    rig.front->SetState(front);
    rig.rear->SetState(rear);
    EXPECT_EQ(rig.rear->MotorTorque(), 30.0f);
    EXPECT_EQ(rig.front->SpringCompression(), front.compression);
    // The pose goes back through the object's transform, which rounds it by a few ulps.
    const std::vector<Vec3> again = Track(rig, 50);
    for (size_t i = 0; i < first.size(); ++i) ASSERT_LT(Distance(again[i], first[i]), 1e-4f) << i;
    EXPECT_GT(Distance(first.front(), first.back()), 0.1f) << "it rolled";
}
